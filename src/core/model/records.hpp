// The project document and its parts, and the derived records of the calculation.
// Records are plain values: an edit builds new records in place of the old ones.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/block_vector.hpp"

namespace zelkora {

// A number the user may leave empty (JSON null).
using OptNum = std::optional<double>;

// A number, or the sentinel NA ("not available"; for a limit: no limit on that side).
struct NumberOrNA {
    std::optional<double> value;  // empty means NA

    NumberOrNA() = default;
    NumberOrNA(double v) : value(v) {}  // NOLINT(google-explicit-constructor): a number is a valid value
    static NumberOrNA na() { return NumberOrNA(); }

    bool isNA() const { return !value.has_value(); }
    bool isNumber() const { return value.has_value(); }
    double number() const { return *value; }
    friend bool operator==(const NumberOrNA&, const NumberOrNA&) = default;
};
using LimitValue = NumberOrNA;

inline constexpr int CURRENT_MODEL_VERSION = 6;

enum class ItemType { Linear, ShaftHole };
enum class ObjectiveType { Limits, GasketCompression };
enum class ShaftHoleAlign { Left, Right, Center };
enum class ShaftHoleOrder { HoleFirst, ShaftFirst };
enum class AnalysisOutcome { OK, NotOK, NA };
// The unit of every length of a project; millimetres unless the project says inches.
enum class LengthUnit { Millimetre, Inch };
inline constexpr double MM_PER_INCH = 25.4;

// Locale ids. The store keeps whatever text it is given; these are the two with catalogues.
inline constexpr const char* LOCALE_EN_US = "en-US";
inline constexpr const char* LOCALE_ZH_CN = "zh-CN";

struct ChainHeader {
    std::string projectName;
    std::string responsibleDesigners;
    std::string date;  // YYYY-MM-DD, UTC
    std::string calculatedInterface;
    std::string axis = "Z";
    std::string interfaceId = "1";
    std::string documentCode;
    std::string version = "1.0";
    std::string notes;
    friend bool operator==(const ChainHeader&, const ChainHeader&) = default;
};

// How many results a chain's simulation draws, and the seed it starts from when the file names none:
// a fixed seed, so the same file always gives the same figures.
inline constexpr std::uint64_t DEFAULT_SIMULATION_SAMPLES = 1000000;
inline constexpr std::uint64_t MIN_SIMULATION_SAMPLES = 1000;
inline constexpr std::uint64_t MAX_SIMULATION_SAMPLES = 100000000;
inline constexpr std::uint64_t DEFAULT_SIMULATION_SEED = 20240601;

struct Specification {
    LimitValue lowerLimit = -1.0;
    LimitValue upperLimit = 1.0;
    OptNum gasketNominalGap;
    OptNum gasketTolerance;
    OptNum stackUpVariation;
    OptNum gasketMinCompressionPct;
    OptNum gasketMaxCompressionPct;
    ObjectiveType objectiveType = ObjectiveType::Limits;
    OptNum targetCpk = 1.5;
    // Key order in files: a specification read from a file or the remembered state is written
    // with targetCpk before objectiveType; a new chain's with objectiveType first.
    bool targetCpkFirst = false;
    std::uint64_t simulationSamples = DEFAULT_SIMULATION_SAMPLES;
    std::uint64_t simulationSeed = DEFAULT_SIMULATION_SEED;
    friend bool operator==(const Specification&, const Specification&) = default;
};

// A tolerance as it stands on the drawing: a nominal with an upper and a lower deviation, and the
// ISO 286 tolerance class the deviations were taken from, if any. The row's standard fields hold
// the equivalent symmetric form (mean and half-width), which the calculation uses.
struct DrawnTolerance {
    OptNum nominal;
    double upperDeviation = 0;
    double lowerDeviation = 0;
    std::string toleranceClass;  // empty when the deviations were given directly
    friend bool operator==(const DrawnTolerance&, const DrawnTolerance&) = default;
};

// How a part's size spreads over its limits [nominal − T, nominal + T] (the symmetric form).
enum class DistributionKind { Normal, Uniform, Triangular, TruncatedNormal, Measured };

inline constexpr std::size_t MIN_MEASUREMENTS = 10;
inline constexpr std::size_t MAX_MEASUREMENTS = 100000;
inline constexpr double MAX_MEAN_SHIFT = 1.0;  // |meanShift| as a fraction of T

using Measurements = std::shared_ptr<const std::vector<double>>;

// One part's distribution. The default (normal, no shift, no measurements) is the model of the
// analysis itself, so rows that never set one compute exactly as before.
struct PartDistribution {
    DistributionKind kind = DistributionKind::Normal;
    double meanShift = 0;  // normal, triangular, truncated normal: mean or mode at nominal + shift·T
    // The measured sizes (kind Measured). Shared: rows are copied on every edit, values are not.
    Measurements measurements;

    bool isDefault() const {
        return kind == DistributionKind::Normal && meanShift == 0 && measurementCount() == 0;
    }
    std::size_t measurementCount() const { return measurements ? measurements->size() : 0; }
    friend bool operator==(const PartDistribution& a, const PartDistribution& b) {
        if (a.kind != b.kind || a.meanShift != b.meanShift) return false;
        if (a.measurements == b.measurements) return true;
        if (a.measurementCount() != b.measurementCount()) return false;
        return a.measurementCount() == 0 || *a.measurements == *b.measurements;
    }
};

struct ChainRow {
    std::string id;
    ItemType itemType = ItemType::Linear;
    OptNum no;
    std::string partCode;
    std::string description;
    std::string shaftPartCode;
    std::string shaftDescription;
    OptNum nominalDim;
    OptNum dimTolerance;
    double direction = 1;
    OptNum cp = 1.0;
    OptNum holeNominal;
    OptNum holeTolerance;
    OptNum holeCp = 1.0;
    OptNum shaftNominal;
    OptNum shaftTolerance;
    OptNum shaftCp = 1.0;
    std::optional<ShaftHoleAlign> shaftHoleAlign;  // absent on linear rows
    std::optional<ShaftHoleOrder> shaftHoleOrder;  // absent on linear rows
    // The drawn form of the linear dimension, the hole and the shaft, where one was given.
    std::optional<DrawnTolerance> drawn;
    std::optional<DrawnTolerance> holeDrawn;
    std::optional<DrawnTolerance> shaftDrawn;
    // Distributions: `distribution` for a linear row, the other two for the parts of a hole/shaft row.
    PartDistribution distribution;
    PartDistribution holeDistribution;
    PartDistribution shaftDistribution;
    friend bool operator==(const ChainRow&, const ChainRow&) = default;
};

// A chain's rows. Copies share the rows in blocks, so the value after an edit of one row, and the
// value before it that the history keeps, share all the other rows; rows change through edit(i) and
// the inserting, erasing and moving calls.
using ChainRows = BlockVector<ChainRow>;

// A chain's header, specification and rows without its id.
struct ChainContent {
    ChainHeader header;
    Specification specification;
    ChainRows chainRows;
    friend bool operator==(const ChainContent&, const ChainContent&) = default;
};

struct ToleranceChain {
    std::string id;
    ChainHeader header;
    Specification specification;
    ChainRows chainRows;
    friend bool operator==(const ToleranceChain&, const ToleranceChain&) = default;
};

// Chains are shared between project values: an edit replaces one pointer, never copies the rest.
using ChainPtr = std::shared_ptr<const ToleranceChain>;

struct Project {
    double version = CURRENT_MODEL_VERSION;  // kept as read until the next save writes 6
    std::string projectName;
    std::string createdAt;
    std::string updatedAt;
    std::vector<ChainPtr> chains;
    LengthUnit lengthUnit = LengthUnit::Millimetre;
};

// Deep equality (chain contents, not pointers).
bool sameProject(const Project& a, const Project& b);

// Belongs to the row at the same position (rowMetrics[i] to chainRows[i]); it carries no copy of
// the row's id, so analysing a chain allocates nothing per row.
struct RowMetrics {
    double variance = 0;
    double stdDeviation = 0;
    double effectOnTotal = 0;
    friend bool operator==(const RowMetrics&, const RowMetrics&) = default;
};

struct ChainAnalysis {
    double nominalGap = 0;
    double mean = 0;
    double worstCaseTolerance = 0;
    double rssTolerance = 0;
    double sigmaTotal = 0;
    // One entry per row, in row order (rowMetrics[i] belongs to chainRows[i]). Where two rows share
    // an id, use metricsFor(), which gives the later row's entry as a map keyed by id would.
    std::vector<RowMetrics> rowMetrics;
    NumberOrNA cp;
    NumberOrNA cpk;
    double targetCpk = 1.5;
    AnalysisOutcome analysisOutcome = AnalysisOutcome::NA;
    NumberOrNA gasketCompressionMinPct;
    NumberOrNA gasketCompressionMidPct;
    NumberOrNA gasketCompressionMaxPct;
    // Predicted share of results outside the limits under the normal model, in parts per million,
    // and the yield in percent; NA without a limit or without a finite σ above 0.
    NumberOrNA ppmBelow;
    NumberOrNA ppmAbove;
    NumberOrNA ppmTotal;
    NumberOrNA yieldPct;

    // The entry of the row with that id among the analysed rows (the last such row), or nullptr.
    const RowMetrics* metricsFor(const ChainRows& rows, const std::string& rowId) const;
};

// Text forms used in files and the remembered state.
const char* toText(ItemType v);
const char* toText(ObjectiveType v);
const char* toText(ShaftHoleAlign v);
const char* toText(ShaftHoleOrder v);
const char* toText(AnalysisOutcome v);   // "OK", "NOT OK", "NA"
const char* toText(DistributionKind v);  // "normal", "uniform", "triangular", "truncated-normal", "measured"
std::optional<DistributionKind> distributionKindFromText(std::string_view text);
const char* toText(LengthUnit v);  // "mm", "in"
// The unit as shown after a figure: "mm" or "in".
const char* unitSymbol(LengthUnit v);
// Display form of a verdict: OK, NOK, NA.
const char* displayText(AnalysisOutcome v);

}  // namespace zelkora
