#include "core/model/records.hpp"

#include <algorithm>

namespace zelkora {

bool sameProject(const Project& a, const Project& b) {
    if (a.version != b.version || a.projectName != b.projectName || a.createdAt != b.createdAt ||
        a.updatedAt != b.updatedAt || a.chains.size() != b.chains.size() || a.lengthUnit != b.lengthUnit)
        return false;
    for (std::size_t i = 0; i < a.chains.size(); ++i) {
        const ChainPtr& x = a.chains[i];
        const ChainPtr& y = b.chains[i];
        if (x == y) continue;
        if (!x || !y || !(*x == *y)) return false;
    }
    return true;
}

const RowMetrics* ChainAnalysis::metricsFor(const ChainRows& rows, const std::string& rowId) const {
    // The later row wins where ids repeat, as it would in a map filled in row order.
    for (std::size_t i = std::min(rows.size(), rowMetrics.size()); i-- > 0;)
        if (rows[i].id == rowId) return &rowMetrics[i];
    return nullptr;
}

const char* toText(ItemType v) {
    switch (v) {
        case ItemType::Linear:
            return "linear";
        case ItemType::ShaftHole:
            return "shaft-hole";
    }
    return "linear";
}

const char* toText(ObjectiveType v) {
    switch (v) {
        case ObjectiveType::Limits:
            return "limits";
        case ObjectiveType::GasketCompression:
            return "gasket-compression";
    }
    return "limits";
}

const char* toText(ShaftHoleAlign v) {
    switch (v) {
        case ShaftHoleAlign::Left:
            return "left";
        case ShaftHoleAlign::Right:
            return "right";
        case ShaftHoleAlign::Center:
            return "center";
    }
    return "right";
}

const char* toText(ShaftHoleOrder v) {
    switch (v) {
        case ShaftHoleOrder::HoleFirst:
            return "hole-first";
        case ShaftHoleOrder::ShaftFirst:
            return "shaft-first";
    }
    return "hole-first";
}

const char* toText(AnalysisOutcome v) {
    switch (v) {
        case AnalysisOutcome::OK:
            return "OK";
        case AnalysisOutcome::NotOK:
            return "NOT OK";
        case AnalysisOutcome::NA:
            return "NA";
    }
    return "NA";
}

const char* toText(DistributionKind v) {
    switch (v) {
        case DistributionKind::Normal:
            return "normal";
        case DistributionKind::Uniform:
            return "uniform";
        case DistributionKind::Triangular:
            return "triangular";
        case DistributionKind::TruncatedNormal:
            return "truncated-normal";
        case DistributionKind::Measured:
            return "measured";
    }
    return "normal";
}

std::optional<DistributionKind> distributionKindFromText(std::string_view text) {
    for (DistributionKind k :
         {DistributionKind::Normal, DistributionKind::Uniform, DistributionKind::Triangular,
          DistributionKind::TruncatedNormal, DistributionKind::Measured}) {
        if (text == toText(k)) return k;
    }
    return std::nullopt;
}
const char* toText(LengthUnit v) { return v == LengthUnit::Inch ? "in" : "mm"; }

const char* unitSymbol(LengthUnit v) { return toText(v); }

const char* displayText(AnalysisOutcome v) {
    switch (v) {
        case AnalysisOutcome::OK:
            return "OK";
        case AnalysisOutcome::NotOK:
            return "NOK";
        case AnalysisOutcome::NA:
            return "NA";
    }
    return "NA";
}

}  // namespace zelkora
