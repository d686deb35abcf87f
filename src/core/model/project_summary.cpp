#include "core/model/project_summary.hpp"

#include "core/format/number_format.hpp"
#include "core/format/trim.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/chain_edit.hpp"
#include "core/model/chain_label.hpp"
#include "core/model/format_input.hpp"

namespace zelkora {
namespace {

constexpr const char* EM_DASH = "\u2014";

const char* outcomeText(AnalysisOutcome o) {
    switch (o) {
        case AnalysisOutcome::OK:
            return "OK";
        case AnalysisOutcome::NotOK:
            return "NOK";
        case AnalysisOutcome::NA:
            break;
    }
    return "NA";
}

}  // namespace

ProjectSummaryRow projectSummaryRow(const ToleranceChain& chain, const std::string& locale) {
    // A long chain is analysed where it is, not copied, when its rows are normal already.
    const ChainAnalysis analysis =
        rowsAreNormal(chain.chainRows) ? analyzeChain(chain) : analyzeChain(extractChainContent(chain));
    const ChainHeader& h = chain.header;

    ProjectSummaryRow row;
    row.chainId = chain.id;
    row.chainLabel = formatChainLabel(chain, locale);
    row.interfaceId = h.interfaceId;
    row.description = std::string(trimWhitespace(h.calculatedInterface));
    if (row.description.empty()) row.description = EM_DASH;
    row.axis = h.axis.empty() ? EM_DASH : h.axis;
    row.nominalGap = formatFixed(FormatInput::of(analysis.nominalGap), 4);
    row.worstCaseTolerance = formatPlusMinus(FormatInput::of(analysis.worstCaseTolerance), 4);
    row.rssTolerance = formatPlusMinus(FormatInput::of(analysis.rssTolerance), 4);
    row.specLower = formatFixed(formatInputOf(chain.specification.lowerLimit), 4);
    row.specUpper = formatFixed(formatInputOf(chain.specification.upperLimit), 4);
    row.cp = formatFixed(formatInputOf(analysis.cp), 2);
    row.cpk = formatFixed(formatInputOf(analysis.cpk), 2);
    row.targetCpk = formatFixed(FormatInput::of(analysis.targetCpk), 2);
    row.outcome = outcomeText(analysis.analysisOutcome);
    row.rowCount = static_cast<int>(chain.chainRows.size());
    return row;
}

std::vector<ProjectSummaryRow> projectSummaryRows(const Project& project, const std::string& locale) {
    std::vector<ProjectSummaryRow> rows;
    rows.reserve(project.chains.size());
    for (const ChainPtr& chain : project.chains) {
        if (chain) rows.push_back(projectSummaryRow(*chain, locale));
    }
    return rows;
}

ProjectSummaryCounts countOutcomes(const std::vector<ProjectSummaryRow>& rows) {
    ProjectSummaryCounts c;
    c.total = static_cast<int>(rows.size());
    for (const auto& r : rows) {
        if (r.outcome == "OK") {
            ++c.ok;
        } else if (r.outcome == "NOK") {
            ++c.nok;
        } else {
            ++c.na;
        }
    }
    return c;
}

std::vector<ProjectSummaryColumn> projectSummaryColumns(const std::string& locale) {
    using A = SummaryColumnAlign;
    auto col = [&](const char* key, A align, bool mono) {
        return ProjectSummaryColumn{key, translate(locale, std::string("projectSummary.column.") + key),
                                    align, mono};
    };
    return {
        col("chainLabel", A::Left, false),
        col("axis", A::Centre, false),
        col("description", A::Left, false),
        col("nominalGap", A::Centre, true),
        col("worstCaseTolerance", A::Centre, true),
        col("rssTolerance", A::Centre, true),
        col("specLower", A::Centre, true),
        col("specUpper", A::Centre, true),
        col("cp", A::Centre, true),
        col("cpk", A::Centre, true),
        col("targetCpk", A::Centre, true),
        col("outcome", A::Centre, false),
    };
}

std::string projectSummaryCell(const ProjectSummaryRow& row, const std::string& key) {
    if (key == "chainLabel") return row.chainLabel;
    if (key == "axis") return row.axis;
    if (key == "description") return row.description;
    if (key == "nominalGap") return row.nominalGap;
    if (key == "worstCaseTolerance") return row.worstCaseTolerance;
    if (key == "rssTolerance") return row.rssTolerance;
    if (key == "specLower") return row.specLower;
    if (key == "specUpper") return row.specUpper;
    if (key == "cp") return row.cp;
    if (key == "cpk") return row.cpk;
    if (key == "targetCpk") return row.targetCpk;
    if (key == "outcome") return row.outcome;
    if (key == "interfaceId") return row.interfaceId;
    if (key == "chainId") return row.chainId;
    return {};
}

}  // namespace zelkora
