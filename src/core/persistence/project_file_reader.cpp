// Reading a project document of any model version into the current model.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/format/trim.hpp"
#include "core/model/chain_factory.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "core/model/gasket.hpp"
#include "core/model/ids.hpp"
#include "core/persistence/project_file.hpp"

namespace zelkora {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits with an optional point and fraction (".5" and "5." included), optional exponent.
bool isDecimalNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && isDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == t.size();
}

// A stored limit's text: "NA", "" and anything that is not a plain decimal number give NA.
LimitValue parseLimit(std::string_view storedText) {
    const std::string_view t = trimWhitespace(storedText);
    if (t.empty() || t == "NA" || !isDecimalNumber(t)) return LimitValue::na();
    const double v = json::decimalValue(t);
    return std::isfinite(v) ? LimitValue(v) : LimitValue::na();
}

// The members of one object that the reader knows, gathered in one pass over the object (the
// stored order usually matches the list, so each key is found at the first comparison). A later
// repeat of a key replaces an earlier one, as JSON.parse does. Anything but an object has no keys.
template <class V, std::size_t N>
class Fields {
public:
    Fields(const V& object, const std::array<std::string_view, N>& keys) {
        if (!object.isObject()) return;
        std::size_t hint = 0;
        object.forEachMember([&](std::string_view key, const V& value) {
            for (std::size_t n = 0; n < N; ++n) {
                const std::size_t i = hint + n < N ? hint + n : hint + n - N;
                if (keys[i] == key) {
                    slots_[i] = value;
                    hint = i + 1 < N ? i + 1 : 0;
                    return;
                }
            }
        });
    }

    // The value of the i-th key; a key counts as absent when it is missing or null.
    std::optional<V> operator[](std::size_t i) const {
        if (slots_[i] && !slots_[i]->isNull()) return slots_[i];
        return std::nullopt;
    }

private:
    std::array<std::optional<V>, N> slots_;
};

// A number field: a value of another type, or one too large for a double, counts as absent.
template <class V>
OptNum numberOf(const std::optional<V>& v) {
    if (v && v->isNumber() && std::isfinite(v->number())) return v->number();
    return std::nullopt;
}

template <class V>
std::optional<std::string> textOf(const std::optional<V>& v) {
    if (v && v->isString()) return std::string(v->string());
    return std::nullopt;
}

template <class V>
bool textIs(const std::optional<V>& v, std::string_view expected) {
    return v && v->isString() && v->string() == expected;
}

template <class V>
LimitValue readLimit(const V& v) {
    if (v.isNumber()) return std::isfinite(v.number()) ? LimitValue(v.number()) : LimitValue::na();
    if (v.isString()) return parseLimit(v.string());
    return LimitValue::na();
}

constexpr std::array<std::string_view, 11> HEADER_KEYS = {"projectName",
                                                          "responsibleDesigners",
                                                          "date",
                                                          "calculatedInterface",
                                                          "axis",
                                                          "interfaceId",
                                                          "documentCode",
                                                          "version",
                                                          "notes",
                                                          "requirementDescription",
                                                          "referencedDocuments"};

template <class V>
ChainHeader readHeader(const V& stored) {
    const Fields f(stored, HEADER_KEYS);
    ChainHeader h = defaultChainHeader("1");
    std::string* fields[] = {&h.projectName, &h.responsibleDesigners, &h.date,         &h.calculatedInterface,
                             &h.axis,        &h.interfaceId,          &h.documentCode, &h.version,
                             &h.notes};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (auto t = textOf(f[i])) *fields[i] = std::move(*t);
    }
    if (h.notes.empty()) {
        // Old files kept the requirement and the referenced documents apart; notes now hold both.
        const auto requirement = textOf(f[9]);
        const auto references = textOf(f[10]);
        const std::string_view a = requirement ? trimWhitespace(*requirement) : std::string_view();
        const std::string_view b = references ? trimWhitespace(*references) : std::string_view();
        h.notes = std::string(a);
        if (!a.empty() && !b.empty()) h.notes += "\n\n";
        h.notes += b;
    }
    return h;
}

enum RowKey : std::size_t {
    kId,
    kItemType,
    kNo,
    kPartCode,
    kDescription,
    kShaftPartCode,
    kShaftDescription,
    kNominalDim,
    kDimTolerance,
    kDirection,
    kCp,
    kHoleNominal,
    kHoleTolerance,
    kHoleCp,
    kShaftNominal,
    kShaftTolerance,
    kShaftCp,
    kShaftHoleAlign,
    kShaftHoleOrder,
    kNominalAsDrawn,
    kUpperDeviation,
    kLowerDeviation,
    kToleranceClass,
    kHoleNominalAsDrawn,
    kHoleUpperDeviation,
    kHoleLowerDeviation,
    kHoleToleranceClass,
    kShaftNominalAsDrawn,
    kShaftUpperDeviation,
    kShaftLowerDeviation,
    kShaftToleranceClass,
    kHoleShaftTolerance,
    kFitTolerance,
    kDistribution,
    kMeanShift,
    kMeasurements,
    kHoleDistribution,
    kHoleMeanShift,
    kHoleMeasurements,
    kShaftDistribution,
    kShaftMeanShift,
    kShaftMeasurements,
    kRowKeyCount
};
constexpr std::array<std::string_view, kRowKeyCount> ROW_KEYS = {"id",
                                                                 "itemType",
                                                                 "no",
                                                                 "partCode",
                                                                 "description",
                                                                 "shaftPartCode",
                                                                 "shaftDescription",
                                                                 "nominalDim",
                                                                 "dimTolerance",
                                                                 "direction",
                                                                 "cp",
                                                                 "holeNominal",
                                                                 "holeTolerance",
                                                                 "holeCp",
                                                                 "shaftNominal",
                                                                 "shaftTolerance",
                                                                 "shaftCp",
                                                                 "shaftHoleAlign",
                                                                 "shaftHoleOrder",
                                                                 "nominalAsDrawn",
                                                                 "upperDeviation",
                                                                 "lowerDeviation",
                                                                 "toleranceClass",
                                                                 "holeNominalAsDrawn",
                                                                 "holeUpperDeviation",
                                                                 "holeLowerDeviation",
                                                                 "holeToleranceClass",
                                                                 "shaftNominalAsDrawn",
                                                                 "shaftUpperDeviation",
                                                                 "shaftLowerDeviation",
                                                                 "shaftToleranceClass",
                                                                 "holeShaftTolerance",
                                                                 "fitTolerance",
                                                                 "distribution",
                                                                 "meanShift",
                                                                 "measurements",
                                                                 "holeDistribution",
                                                                 "holeMeanShift",
                                                                 "holeMeasurements",
                                                                 "shaftDistribution",
                                                                 "shaftMeanShift",
                                                                 "shaftMeasurements"};

// One part's drawn form (keys from `first`: nominal as drawn, upper, lower, class); both deviations
// must be numbers.
template <class V>
std::optional<DrawnTolerance> readDrawn(const Fields<V, kRowKeyCount>& f, std::size_t first) {
    const OptNum upper = numberOf(f[first + 1]);
    const OptNum lower = numberOf(f[first + 2]);
    if (!upper || !lower) return std::nullopt;
    return DrawnTolerance{numberOf(f[first]), *upper, *lower, textOf(f[first + 3]).value_or("")};
}

// A list of measured values: MIN_MEASUREMENTS to MAX_MEASUREMENTS finite numbers, else nothing.
template <class V>
std::optional<Measurements> readMeasurements(const V& v) {
    if (!v.isArray() || v.size() < MIN_MEASUREMENTS || v.size() > MAX_MEASUREMENTS) return std::nullopt;
    auto values = std::make_shared<std::vector<double>>();
    values->reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const V e = v.at(i);
        if (!e.isNumber() || !std::isfinite(e.number())) return std::nullopt;
        values->push_back(e.number());
    }
    return values;
}

// One part's distribution (keys from `first`: kind, shift, measurements). Any field that is not
// valid (an unknown kind, a shift outside [−1, 1], a bad list, a measured kind without its list)
// leaves the part at the default normal distribution.
template <class V>
PartDistribution readDistribution(const Fields<V, kRowKeyCount>& f, std::size_t first) {
    PartDistribution d;
    if (const auto kind = f[first]) {
        const auto known = kind->isString() ? distributionKindFromText(kind->string()) : std::nullopt;
        if (!known) return {};
        d.kind = *known;
    }
    if (const auto shift = f[first + 1]) {
        if (!shift->isNumber() || !(std::fabs(shift->number()) <= MAX_MEAN_SHIFT)) return {};
        d.meanShift = shift->number();
    }
    if (const auto list = f[first + 2]) {
        auto values = readMeasurements(*list);
        if (!values) return {};
        d.measurements = std::move(*values);
    }
    if (d.kind == DistributionKind::Measured && d.measurementCount() == 0) return {};
    return d;
}

template <class V>
ChainRow readRow(const V& stored) {
    const Fields f(stored, ROW_KEYS);
    ChainRow r;
    r.itemType = textIs(f[kItemType], "shaft-hole") ? ItemType::ShaftHole : ItemType::Linear;

    // Old files had one combined fit tolerance: half of it goes to the hole, none to the shaft.
    OptNum fit = numberOf(f[kHoleShaftTolerance]);
    if (!fit) fit = numberOf(f[kFitTolerance]);
    r.holeTolerance = numberOf(f[kHoleTolerance]);
    if (!r.holeTolerance && fit) r.holeTolerance = std::fabs(*fit) / 2;
    r.shaftTolerance = numberOf(f[kShaftTolerance]);
    if (!r.shaftTolerance && fit) r.shaftTolerance = 0.0;

    auto id = textOf(f[kId]);
    r.id = id ? std::move(*id) : newId();
    r.no = numberOf(f[kNo]);
    r.partCode = textOf(f[kPartCode]).value_or("");
    r.description = textOf(f[kDescription]).value_or("");
    r.shaftPartCode = textOf(f[kShaftPartCode]).value_or("");
    r.shaftDescription = textOf(f[kShaftDescription]).value_or("");
    r.nominalDim = numberOf(f[kNominalDim]);
    r.dimTolerance = numberOf(f[kDimTolerance]);
    r.holeNominal = numberOf(f[kHoleNominal]);
    r.shaftNominal = numberOf(f[kShaftNominal]);
    r.direction = numberOf(f[kDirection]).value_or(1.0);
    const OptNum cp = numberOf(f[kCp]);
    r.cp = cp.value_or(1.0);
    // Old files had one Cp per row; it becomes the Cp of both features.
    r.holeCp = numberOf(f[kHoleCp]).value_or(cp.value_or(1.0));
    r.shaftCp = numberOf(f[kShaftCp]).value_or(cp.value_or(1.0));

    if (r.itemType == ItemType::ShaftHole) {
        r.shaftHoleAlign = ShaftHoleAlign::Right;
        if (textIs(f[kShaftHoleAlign], "left")) r.shaftHoleAlign = ShaftHoleAlign::Left;
        if (textIs(f[kShaftHoleAlign], "center")) r.shaftHoleAlign = ShaftHoleAlign::Center;
        r.shaftHoleOrder = textIs(f[kShaftHoleOrder], "shaft-first") ? ShaftHoleOrder::ShaftFirst
                                                                     : ShaftHoleOrder::HoleFirst;
    }
    // Each part keeps its drawn form only where it agrees with the standard fields: a program that
    // does not know the drawn fields may have changed the standard ones alone.
    r.drawn = readDrawn(f, kNominalAsDrawn);
    r.holeDrawn = readDrawn(f, kHoleNominalAsDrawn);
    r.shaftDrawn = readDrawn(f, kShaftNominalAsDrawn);
    dropStaleDrawnForms(r);
    r.distribution = readDistribution(f, kDistribution);
    r.holeDistribution = readDistribution(f, kHoleDistribution);
    r.shaftDistribution = readDistribution(f, kShaftDistribution);
    return r;
}

constexpr std::array<std::string_view, 11> SPECIFICATION_KEYS = {"lowerLimit",
                                                                 "upperLimit",
                                                                 "gasketNominalGap",
                                                                 "gasketTolerance",
                                                                 "stackUpVariation",
                                                                 "gasketMinCompressionPct",
                                                                 "gasketMaxCompressionPct",
                                                                 "targetCpk",
                                                                 "objectiveType",
                                                                 "simulationSamples",
                                                                 "simulationSeed"};

// The number of samples: a whole number in range, else the default.
template <class V>
std::uint64_t readSamples(const std::optional<V>& v) {
    const OptNum n = numberOf(v);
    if (!n || *n != std::floor(*n) || *n < static_cast<double>(MIN_SIMULATION_SAMPLES) ||
        *n > static_cast<double>(MAX_SIMULATION_SAMPLES))
        return DEFAULT_SIMULATION_SAMPLES;
    return static_cast<std::uint64_t>(*n);
}

// The seed: an unsigned 64-bit integer as decimal digits (a whole JSON number up to 2^53 is taken
// too), else the default.
template <class V>
std::uint64_t readSeed(const std::optional<V>& v) {
    if (!v) return DEFAULT_SIMULATION_SEED;
    if (v->isNumber()) {
        const double n = v->number();
        if (n >= 0 && n <= 9007199254740992.0 && n == std::floor(n)) return static_cast<std::uint64_t>(n);
        return DEFAULT_SIMULATION_SEED;
    }
    if (!v->isString()) return DEFAULT_SIMULATION_SEED;
    const std::string_view t = v->string();
    if (t.empty() || t.size() > 20) return DEFAULT_SIMULATION_SEED;
    std::uint64_t seed = 0;
    for (char c : t) {
        if (!isDigit(c)) return DEFAULT_SIMULATION_SEED;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (seed > (UINT64_MAX - digit) / 10) return DEFAULT_SIMULATION_SEED;
        seed = seed * 10 + digit;
    }
    return seed;
}
constexpr std::array<std::string_view, 4> CHAIN_KEYS = {"id", "header", "specification", "chainRows"};

template <class V>
std::optional<ToleranceChain> readChain(const V& stored) {
    if (stored.isNull()) return std::nullopt;
    const Fields chainFields(stored, CHAIN_KEYS);
    ToleranceChain chain;

    Specification& s = chain.specification;
    const auto spec = chainFields[2];
    if (spec) {
        const Fields f(*spec, SPECIFICATION_KEYS);
        s.lowerLimit = f[0] ? readLimit(*f[0]) : LimitValue(-1);
        s.upperLimit = f[1] ? readLimit(*f[1]) : LimitValue(1);
        s.gasketNominalGap = numberOf(f[2]);
        s.gasketTolerance = numberOf(f[3]);
        s.stackUpVariation = numberOf(f[4]);
        s.gasketMinCompressionPct = numberOf(f[5]);
        s.gasketMaxCompressionPct = numberOf(f[6]);
        s.targetCpk = numberOf(f[7]).value_or(1.5);
        s.objectiveType =
            textIs(f[8], "gasket-compression") ? ObjectiveType::GasketCompression : ObjectiveType::Limits;
        s.simulationSamples = readSamples(f[9]);
        s.simulationSeed = readSeed(f[10]);
    }
    s.targetCpkFirst = true;
    if (s.objectiveType == ObjectiveType::GasketCompression) {
        // The limits of a gasket chain always follow from its gasket fields, whatever was stored.
        const SpecLimits derived = limitsFromCompression(s.gasketNominalGap, s.gasketMinCompressionPct,
                                                         s.gasketMaxCompressionPct, s.gasketTolerance);
        s.lowerLimit = derived.lower;
        s.upperLimit = derived.upper;
    }

    if (const auto rows = chainFields[3]) {
        if (!rows->isArray()) return std::nullopt;
        const std::size_t n = rows->size();
        chain.chainRows.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const V row = rows->at(i);
            if (row.isNull()) return std::nullopt;
            ChainRow read = readRow(row);
            if (!read.no) read.no = static_cast<double>(i + 1);
            chain.chainRows.push_back(std::move(read));
        }
    }

    auto id = textOf(chainFields[0]);
    chain.id = id ? std::move(*id) : newId();
    const auto header = chainFields[1];
    chain.header = header ? readHeader(*header) : defaultChainHeader("1");
    return chain;
}

constexpr std::array<std::string_view, 6> ROOT_KEYS = {"version",   "projectName", "createdAt",
                                                       "updatedAt", "chains",      "lengthUnit"};

template <class V>
ParseResult readProject(const V& root) {
    ParseResult result;
    const Fields f(root, ROOT_KEYS);
    const auto chains = f[4];
    if (!root.isObject() || !chains || !chains->isArray()) {
        result.error = std::string(INVALID_PROJECT_FILE_MESSAGE);
        result.problem = ProjectFileProblem::NotProject;
        return result;
    }
    Project p;
    const std::string now = nowTimestamp();
    p.version = numberOf(f[0]).value_or(CURRENT_MODEL_VERSION);
    p.projectName = textOf(f[1]).value_or(std::string(DEFAULT_FILE_PROJECT_NAME));
    p.createdAt = textOf(f[2]).value_or(now);
    p.updatedAt = textOf(f[3]).value_or(now);
    // Only "in" names another unit; anything else, absence included, is the millimetre.
    p.lengthUnit = textOf(f[5]).value_or("") == "in" ? LengthUnit::Inch : LengthUnit::Millimetre;
    const std::size_t n = chains->size();
    p.chains.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto chain = readChain(chains->at(i));
        if (!chain) {
            // A null chain or row, or rows that are not a list: the document is not a project.
            result.error = std::string(INVALID_PROJECT_FILE_MESSAGE);
            result.problem = ProjectFileProblem::NotProject;
            return result;
        }
        p.chains.push_back(std::make_shared<const ToleranceChain>(std::move(*chain)));
    }
    result.project = std::move(p);
    return result;
}

// The shape of a project seen in a first pass over the text, before anything is built: the root
// an object with a `chains` array, no null chain or row, rows given as a list, and no more chains
// and rows than the limits.
struct ProjectShape {
    ProjectFileProblem problem = ProjectFileProblem::None;
    bool chainsArray = false;  // the root's (last) `chains` member is an array
    bool inChains = false;     // values at depth 2 are chains
    bool inRows = false;       // elements at depth 4 are rows
    std::size_t chains = 0;
    std::size_t rows = 0;

    bool refuse(ProjectFileProblem p) {
        problem = p;
        return false;
    }

    bool see(const json::Place& place, json::Type type) {
        const bool element = place.key == nullptr;
        switch (place.depth) {
            case 0:
                return type == json::Type::Object || refuse(ProjectFileProblem::NotProject);
            case 1:
                inChains = !element && *place.key == "chains";
                if (inChains) chainsArray = type == json::Type::Array;
                inChains = inChains && chainsArray;
                return true;
            case 2:
                if (!inChains) return true;
                inRows = false;
                if (type == json::Type::Null) return refuse(ProjectFileProblem::NotProject);
                return ++chains <= MAX_FILE_CHAINS || refuse(ProjectFileProblem::TooManyChains);
            case 3:
                if (!inChains) return true;
                inRows = !element && *place.key == "chainRows";
                if (inRows && type != json::Type::Array && type != json::Type::Null)
                    return refuse(ProjectFileProblem::NotProject);
                inRows = inRows && type == json::Type::Array;
                return true;
            case 4:
                if (!inChains || !inRows || !element) return true;
                if (type == json::Type::Null) return refuse(ProjectFileProblem::NotProject);
                return ++rows <= MAX_FILE_ROWS || refuse(ProjectFileProblem::TooManyRows);
            default:
                return true;
        }
    }
};

template <std::size_t N>
bool isOneOf(std::string_view key, const std::array<std::string_view, N>& keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// What the document of a project file keeps: the members this reader reads, each container only
// where one is read; the rest is checked and dropped, so text the reader ignores costs no memory.
json::Keep keepForProject(const json::Place& place) {
    using json::Keep;
    const bool element = place.key == nullptr;
    switch (place.depth) {
        case 1:
            if (element) return Keep::Skip;
            if (*place.key == "chains") return Keep::All;
            return isOneOf(*place.key, ROOT_KEYS) ? Keep::Shallow : Keep::Skip;
        case 2:  // chains
            return element ? Keep::All : Keep::Skip;
        case 3:  // a chain's members
            if (element) return Keep::Skip;
            if (*place.key == "id") return Keep::Shallow;
            return isOneOf(*place.key, CHAIN_KEYS) ? Keep::All : Keep::Skip;
        case 4:  // rows, and the header's and the specification's members
            if (element) return Keep::All;
            return isOneOf(*place.key, HEADER_KEYS) || isOneOf(*place.key, SPECIFICATION_KEYS) ? Keep::Shallow
                                                                                               : Keep::Skip;
        case 5:  // a row's members; a list of measured values is read with its numbers
            if (element || !isOneOf(*place.key, ROW_KEYS)) return Keep::Skip;
            return place.key->ends_with("easurements") ? Keep::All : Keep::Shallow;
        case 6:  // the measured values
            return element ? Keep::Shallow : Keep::Skip;
        default:
            return Keep::Skip;
    }
}

ParseResult failedRead(const json::ParseResult& parsed) {
    ParseResult result;
    result.error = parsed.error;
    result.line = parsed.line;
    result.column = parsed.column;
    switch (parsed.kind) {
        case json::ErrorKind::InvalidUtf8:
            result.problem = ProjectFileProblem::NotUtf8;
            break;
        case json::ErrorKind::TooDeep:
            result.problem = ProjectFileProblem::TooDeep;
            break;
        case json::ErrorKind::TooLarge:
            result.problem = ProjectFileProblem::TooLarge;
            break;
        default:
            result.problem = ProjectFileProblem::NotJson;
    }
    return result;
}

ParseResult refused(ProjectFileProblem problem) {
    ParseResult result;
    result.problem = problem;
    switch (problem) {
        case ProjectFileProblem::TooManyChains:
            result.error = "more than " + std::to_string(MAX_FILE_CHAINS) + " chains";
            break;
        case ProjectFileProblem::TooManyRows:
            result.error = "more than " + std::to_string(MAX_FILE_ROWS) + " rows";
            break;
        default:
            result.problem = ProjectFileProblem::NotProject;
            result.error = std::string(INVALID_PROJECT_FILE_MESSAGE);
    }
    return result;
}

}  // namespace

ParseResult parseProjectFile(std::string_view text) {
    // A byte order mark is not part of the document (a text decoder drops it too).
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // First the text and the project's shape are checked without building anything, so a file that
    // is refused costs no memory beyond its text (one that is not an object is refused at its first
    // byte); then only what the reader reads is built.
    ProjectShape shape;
    json::ParseOptions check;
    check.build = false;
    check.visit = [&shape](const json::Place& place, json::Type type) { return shape.see(place, type); };
    const json::ParseResult checked = json::parse(text, check);
    if (checked.kind == json::ErrorKind::Refused) return refused(shape.problem);
    if (!checked.error.empty()) return failedRead(checked);
    if (!shape.chainsArray) return refused(ProjectFileProblem::NotProject);

    json::ParseOptions build;
    build.keep = keepForProject;
    const json::ParseResult parsed = json::parse(text, build);
    if (!parsed.document) return failedRead(parsed);
    return readProject(parsed.document->root());
}

ParseResult projectFromJson(const json::Value& root) { return readProject(root); }

}  // namespace zelkora
