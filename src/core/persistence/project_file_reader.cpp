// Reading a project document of any model version into the current model.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "core/format/trim.hpp"
#include "core/model/chain_factory.hpp"
#include "core/model/gasket.hpp"
#include "core/model/ids.hpp"
#include "core/persistence/project_file.hpp"

namespace zelkora {

namespace {

// Gives an nlohmann value the reading interface of json::Value, so one set of rules serves both.
template <class J>
class NlohmannValue {
public:
    explicit NlohmannValue(const J& j) : j_(&j) {}
    bool isNull() const { return j_->is_null(); }
    bool isNumber() const { return j_->is_number(); }
    bool isString() const { return j_->is_string(); }
    bool isArray() const { return j_->is_array(); }
    bool isObject() const { return j_->is_object(); }
    double number() const { return j_->template get<double>(); }
    std::string_view string() const { return j_->template get_ref<const std::string&>(); }
    std::size_t size() const { return j_->size(); }
    NlohmannValue at(std::size_t i) const { return NlohmannValue((*j_)[i]); }
    std::optional<NlohmannValue> find(std::string_view key) const {
        if (!j_->is_object()) return std::nullopt;
        const auto it = j_->find(std::string(key));
        if (it == j_->end()) return std::nullopt;
        return NlohmannValue(*it);
    }

private:
    const J* j_;
};

// A key counts as absent when it is missing or null; anything but an object has no keys.
template <class V>
std::optional<V> member(const V& object, std::string_view key) {
    if (!object.isObject()) return std::nullopt;
    auto v = object.find(key);
    if (!v || v->isNull()) return std::nullopt;
    return v;
}

// A number field: a value of another type, or one too large for a double, counts as absent.
template <class V>
OptNum numberField(const V& object, std::string_view key) {
    const auto v = member(object, key);
    if (v && v->isNumber() && std::isfinite(v->number())) return v->number();
    return std::nullopt;
}

template <class V>
std::optional<std::string> textField(const V& object, std::string_view key) {
    const auto v = member(object, key);
    if (v && v->isString()) return std::string(v->string());
    return std::nullopt;
}

template <class V>
bool textIs(const V& object, std::string_view key, std::string_view expected) {
    const auto v = member(object, key);
    return v && v->isString() && v->string() == expected;
}

template <class V>
LimitValue readLimit(const V& v) {
    if (v.isNumber()) return std::isfinite(v.number()) ? LimitValue(v.number()) : LimitValue::na();
    if (v.isString()) return parseLimit(v.string());
    return LimitValue::na();
}

template <class V>
ChainHeader readHeader(const V& stored) {
    ChainHeader h = defaultChainHeader("1");
    auto take = [&](std::string_view key, std::string& field) {
        if (auto t = textField(stored, key)) field = std::move(*t);
    };
    take("projectName", h.projectName);
    take("responsibleDesigners", h.responsibleDesigners);
    take("date", h.date);
    take("calculatedInterface", h.calculatedInterface);
    take("axis", h.axis);
    take("interfaceId", h.interfaceId);
    take("documentCode", h.documentCode);
    take("version", h.version);
    take("notes", h.notes);
    if (h.notes.empty()) {
        // Old files kept the requirement and the referenced documents apart; notes now hold both.
        const auto requirement = textField(stored, "requirementDescription");
        const auto references = textField(stored, "referencedDocuments");
        const std::string_view a = requirement ? trimWhitespace(*requirement) : std::string_view();
        const std::string_view b = references ? trimWhitespace(*references) : std::string_view();
        h.notes = std::string(a);
        if (!a.empty() && !b.empty()) h.notes += "\n\n";
        h.notes += b;
    }
    return h;
}

template <class V>
ChainRow readRow(const V& stored) {
    ChainRow r;
    r.itemType = textIs(stored, "itemType", "shaft-hole") ? ItemType::ShaftHole : ItemType::Linear;

    // Old files had one combined fit tolerance: half of it goes to the hole, none to the shaft.
    OptNum fit = numberField(stored, "holeShaftTolerance");
    if (!fit) fit = numberField(stored, "fitTolerance");
    r.holeTolerance = numberField(stored, "holeTolerance");
    if (!r.holeTolerance && fit) r.holeTolerance = std::fabs(*fit) / 2;
    r.shaftTolerance = numberField(stored, "shaftTolerance");
    if (!r.shaftTolerance && fit) r.shaftTolerance = 0.0;

    auto id = textField(stored, "id");
    r.id = id ? std::move(*id) : newId();
    r.no = numberField(stored, "no");
    r.partCode = textField(stored, "partCode").value_or("");
    r.description = textField(stored, "description").value_or("");
    r.shaftPartCode = textField(stored, "shaftPartCode").value_or("");
    r.shaftDescription = textField(stored, "shaftDescription").value_or("");
    r.nominalDim = numberField(stored, "nominalDim");
    r.dimTolerance = numberField(stored, "dimTolerance");
    r.holeNominal = numberField(stored, "holeNominal");
    r.shaftNominal = numberField(stored, "shaftNominal");
    r.direction = numberField(stored, "direction").value_or(1.0);
    const OptNum cp = numberField(stored, "cp");
    r.cp = cp.value_or(1.0);
    // Old files had one Cp per row; it becomes the Cp of both features.
    r.holeCp = numberField(stored, "holeCp").value_or(cp.value_or(1.0));
    r.shaftCp = numberField(stored, "shaftCp").value_or(cp.value_or(1.0));

    if (r.itemType == ItemType::ShaftHole) {
        r.shaftHoleAlign = ShaftHoleAlign::Right;
        if (textIs(stored, "shaftHoleAlign", "left")) r.shaftHoleAlign = ShaftHoleAlign::Left;
        if (textIs(stored, "shaftHoleAlign", "center")) r.shaftHoleAlign = ShaftHoleAlign::Center;
        r.shaftHoleOrder = textIs(stored, "shaftHoleOrder", "shaft-first") ? ShaftHoleOrder::ShaftFirst
                                                                           : ShaftHoleOrder::HoleFirst;
    }
    return r;
}

template <class V>
std::optional<ToleranceChain> readChain(const V& stored) {
    if (stored.isNull()) return std::nullopt;
    ToleranceChain chain;

    Specification& s = chain.specification;
    const auto spec = member(stored, "specification");
    auto limit = [&](std::string_view key, double fallback) {
        const auto v = spec ? member(*spec, key) : std::nullopt;
        return v ? readLimit(*v) : LimitValue(fallback);
    };
    s.lowerLimit = limit("lowerLimit", -1);
    s.upperLimit = limit("upperLimit", 1);
    if (spec) {
        s.gasketNominalGap = numberField(*spec, "gasketNominalGap");
        s.gasketTolerance = numberField(*spec, "gasketTolerance");
        s.stackUpVariation = numberField(*spec, "stackUpVariation");
        s.gasketMinCompressionPct = numberField(*spec, "gasketMinCompressionPct");
        s.gasketMaxCompressionPct = numberField(*spec, "gasketMaxCompressionPct");
        s.targetCpk = numberField(*spec, "targetCpk").value_or(1.5);
        s.objectiveType = textIs(*spec, "objectiveType", "gasket-compression")
                              ? ObjectiveType::GasketCompression
                              : ObjectiveType::Limits;
    }
    s.targetCpkFirst = true;
    if (s.objectiveType == ObjectiveType::GasketCompression) {
        // The limits of a gasket chain always follow from its gasket fields, whatever was stored.
        const SpecLimits derived = limitsFromCompression(s.gasketNominalGap, s.gasketMinCompressionPct,
                                                         s.gasketMaxCompressionPct, s.gasketTolerance);
        s.lowerLimit = derived.lower;
        s.upperLimit = derived.upper;
    }

    if (const auto rows = member(stored, "chainRows")) {
        if (!rows->isArray()) return std::nullopt;
        const std::size_t n = rows->size();
        chain.chainRows.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const V row = rows->at(i);
            if (row.isNull()) return std::nullopt;
            chain.chainRows.push_back(readRow(row));
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!chain.chainRows[i].no) chain.chainRows[i].no = static_cast<double>(i + 1);
        }
    }

    auto id = textField(stored, "id");
    chain.id = id ? std::move(*id) : newId();
    const auto header = member(stored, "header");
    chain.header = header ? readHeader(*header) : defaultChainHeader("1");
    return chain;
}

template <class V>
ParseResult readProject(const V& root) {
    ParseResult result;
    const auto chains = member(root, "chains");
    if (!root.isObject() || !chains || !chains->isArray()) {
        result.error = std::string(INVALID_PROJECT_FILE_MESSAGE);
        return result;
    }
    Project p;
    const std::string now = nowTimestamp();
    p.version = numberField(root, "version").value_or(CURRENT_MODEL_VERSION);
    p.projectName = textField(root, "projectName").value_or(std::string(DEFAULT_FILE_PROJECT_NAME));
    p.createdAt = textField(root, "createdAt").value_or(now);
    p.updatedAt = textField(root, "updatedAt").value_or(now);
    const std::size_t n = chains->size();
    p.chains.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto chain = readChain(chains->at(i));
        if (!chain) {
            // A null chain or row, or rows that are not a list: the document is not a project.
            result.error = std::string(INVALID_PROJECT_FILE_MESSAGE);
            return result;
        }
        p.chains.push_back(std::make_shared<const ToleranceChain>(std::move(*chain)));
    }
    result.project = std::move(p);
    return result;
}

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

}  // namespace

ParseResult parseProjectFile(std::string_view text) {
    // A byte order mark is not part of the document (a text decoder drops it too).
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    auto parsed = json::parse(text);
    if (!parsed.document) {
        ParseResult result;
        result.error = std::move(parsed.error);
        return result;
    }
    return readProject(parsed.document->root());
}

ParseResult projectFromJson(const json::Value& root) { return readProject(root); }
ParseResult projectFromJson(const nlohmann::json& root) { return readProject(NlohmannValue(root)); }
ParseResult projectFromJson(const nlohmann::ordered_json& root) { return readProject(NlohmannValue(root)); }

std::optional<ToleranceChain> normalizeChain(const json::Value& stored) { return readChain(stored); }
std::optional<ToleranceChain> normalizeChain(const nlohmann::json& stored) {
    return readChain(NlohmannValue(stored));
}
std::optional<ToleranceChain> normalizeChain(const nlohmann::ordered_json& stored) {
    return readChain(NlohmannValue(stored));
}

ChainRow normalizeRow(const json::Value& stored) { return readRow(stored); }
ChainRow normalizeRow(const nlohmann::json& stored) { return readRow(NlohmannValue(stored)); }
ChainRow normalizeRow(const nlohmann::ordered_json& stored) { return readRow(NlohmannValue(stored)); }

ChainRow normalizeRow(const ChainRow& row) {
    ChainRow r = row;
    auto finite = [](const OptNum& v) { return v && std::isfinite(*v) ? v : std::nullopt; };
    if (!std::isfinite(r.direction)) r.direction = 1;
    const OptNum cp = finite(row.cp);
    r.cp = cp.value_or(1.0);
    r.holeCp = finite(row.holeCp).value_or(cp.value_or(1.0));
    r.shaftCp = finite(row.shaftCp).value_or(cp.value_or(1.0));
    for (OptNum* field : {&r.no, &r.nominalDim, &r.dimTolerance, &r.holeNominal, &r.holeTolerance,
                          &r.shaftNominal, &r.shaftTolerance}) {
        *field = finite(*field);
    }
    if (r.itemType == ItemType::ShaftHole) {
        r.shaftHoleAlign = row.shaftHoleAlign.value_or(ShaftHoleAlign::Right);
        r.shaftHoleOrder = row.shaftHoleOrder.value_or(ShaftHoleOrder::HoleFirst);
    } else {
        r.shaftHoleAlign.reset();
        r.shaftHoleOrder.reset();
    }
    return r;
}

ChainHeader normalizeHeader(const json::Value& stored) { return readHeader(stored); }
ChainHeader normalizeHeader(const nlohmann::json& stored) { return readHeader(NlohmannValue(stored)); }
ChainHeader normalizeHeader(const nlohmann::ordered_json& stored) {
    return readHeader(NlohmannValue(stored));
}

LimitValue parseLimit(const json::Value& stored) { return readLimit(stored); }
LimitValue parseLimit(const nlohmann::json& stored) { return readLimit(NlohmannValue(stored)); }
LimitValue parseLimit(const nlohmann::ordered_json& stored) { return readLimit(NlohmannValue(stored)); }

LimitValue parseLimit(std::string_view storedText) {
    const std::string_view t = trimWhitespace(storedText);
    if (t.empty() || t == "NA" || !isDecimalNumber(t)) return LimitValue::na();
    const double v = json::decimalValue(t);
    return std::isfinite(v) ? LimitValue(v) : LimitValue::na();
}

}  // namespace zelkora
