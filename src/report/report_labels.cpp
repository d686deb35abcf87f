#include "report/report_labels.hpp"

#include "core/i18n/translate.hpp"
#include "core/model/records.hpp"

namespace zelkora::report {

namespace {

// Every label is a catalogue text: the interface's own where the report says the same thing.
ReportLabels labelsIn(std::string_view locale) {
    const auto t = [locale](std::string_view key) { return translate(locale, key); };
    ReportLabels l;
    l.reportTitle = t("report.title");
    l.projectReportTitle = t("report.projectTitle");
    l.unnamedProject = t("common.unnamedProject");
    l.unnamedChain = t("report.unnamedChain");
    l.project = t("report.project");
    l.exported = t("report.exported");
    l.exportPdfDialogTitle = t("chain.exportPdfAria");
    l.exportProjectPdfDialogTitle = t("report.exportProjectPdfTitle");
    l.chainPdfFilenameSuffix = t("report.chainFileSuffix");
    l.projectPdfFilenameSuffix = t("report.projectFileSuffix");
    l.sectionChainInfo = t("report.section.chainInfo");
    l.sectionSpecTarget = t("report.section.specTarget");
    l.sectionChainInput = t("report.section.chainInput");
    l.sectionAnalysis = t("report.section.analysis");
    l.sectionDiagram = t("report.section.diagram");
    l.sectionProjectSummary = t("projectSummary.title");
    l.notes = t("chainHeader.notes");
    l.conclusion = t("projectSummary.column.outcome");
    l.specRangePrefix = t("report.specRange");
    l.outcomeSummary = t("preview.summary");
    l.outcomeCapability = t("preview.capability");
    l.outcomeRangeVsTarget = t("report.rangeVsTarget");
    l.noItems = t("report.noItems");
    l.chainCount = t("report.chainCount");
    l.typeLinear = t("report.typeLinear");
    l.typeShaftHole = t("report.typeShaftHole");
    l.holePartPrefix = t("chain.hole");
    l.shaftPartPrefix = t("chain.shaft");
    l.tableColType = t("chain.tableType");
    l.tableColPart = t("chain.tablePart");
    l.tableColDescription = t("chain.tableDescription");
    l.tableColDirection = t("report.col.direction");
    l.tableColNominal = t("preview.nominalDim");
    l.tableColTolerance = t("report.col.tolerance");
    l.targetMode = t("report.targetMode");
    l.targetModeLimits = t("report.targetModeLimits");
    l.targetModeGasket = t("report.targetModeGasket");
    l.gasketNominal = t("objective.gasketNominal");
    l.gasketTolerance = t("objective.gasketTolerance");
    l.gasketMinCompression = t("objective.gasketMinCompression");
    l.gasketMaxCompression = t("objective.gasketMaxCompression");
    l.specLower = t("projectSummary.column.specLower");
    l.specUpper = t("projectSummary.column.specUpper");
    l.targetCpk = t("preview.targetCpk");
    l.nominalGap = t("projectSummary.column.nominalGap");
    l.nominalGapPlain = t("report.nominalResult");
    l.worstCaseTolerance = t("projectSummary.column.worstCaseTolerance");
    l.rssTolerance = t("report.rssTolerance");
    l.gasketCompressionMin = t("preview.gasketMin");
    l.gasketCompressionMid = t("preview.gasketMid");
    l.gasketCompressionMax = t("preview.gasketMax");
    l.axis = t("chainHeader.axis");
    l.interfaceId = t("chainHeader.interfaceId");
    l.description = t("chainHeader.interfaceDescription");
    l.drawingNo = t("chainHeader.documentCode");
    l.owner = t("chainHeader.responsibleDesigners");
    l.version = t("chainHeader.version");
    l.date = t("chainHeader.date");
    l.alignCenter = t("chain.alignCenter");
    l.alignLeft = t("chain.alignLeft");
    l.alignRight = t("chain.alignRight");
    l.diagramTooLong = t("report.diagramTooLong");
    return l;
}

}  // namespace

const ReportLabels& reportLabelsFor(std::string_view locale) {
    static const ReportLabels en = labelsIn(LOCALE_EN_US);
    static const ReportLabels zh = labelsIn(LOCALE_ZH_CN);
    return isChineseLocale(locale) ? zh : en;
}

}  // namespace zelkora::report
