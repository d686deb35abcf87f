// The fixed texts of the chain report and the project report, from the catalogue of their language.
#pragma once

#include <string>
#include <string_view>

namespace zelkora::report {

struct ReportLabels {
    std::string reportTitle, projectReportTitle, unnamedProject, unnamedChain, project, exported;
    std::string exportPdfDialogTitle, exportProjectPdfDialogTitle;
    std::string chainPdfFilenameSuffix, projectPdfFilenameSuffix;
    std::string sectionChainInfo, sectionSpecTarget, sectionChainInput, sectionAnalysis, sectionDiagram,
        sectionProjectSummary;
    std::string notes, conclusion, specRangePrefix, outcomeSummary, outcomeCapability, outcomeRangeVsTarget;
    std::string noItems, chainCount, typeLinear, typeShaftHole, holePartPrefix, shaftPartPrefix;
    std::string tableColType, tableColPart, tableColDescription, tableColDirection, tableColNominal,
        tableColTolerance;
    std::string targetMode, targetModeLimits, targetModeGasket, gasketNominal, gasketTolerance,
        gasketMinCompression, gasketMaxCompression, specLower, specUpper, targetCpk;
    std::string nominalGap, nominalGapPlain, worstCaseTolerance, rssTolerance, gasketCompressionMin,
        gasketCompressionMid, gasketCompressionMax;
    std::string axis, interfaceId, description, drawingNo, owner, version, date;
    std::string alignCenter, alignLeft, alignRight;
    std::string diagramTooLong;  // {limit}: the most rows a printed diagram has
};

// Chinese for "zh" and "zh-CN", English for any other locale.
const ReportLabels& reportLabelsFor(std::string_view locale);

}  // namespace zelkora::report
