#include "report/project_report.hpp"

#include <algorithm>

#include "core/charts/chain_diagram_svg.hpp"
#include "core/charts/distribution_chart_svg.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/chain_edit.hpp"
#include "core/model/chain_label.hpp"
#include "report/report_table.hpp"

namespace zelkora::report {

namespace {

// The summary table: the chain label 28 mm wide, the other columns filling the content width.
// Figures and head labels keep their words whole: when the columns are too narrow for them the
// table's text is set smaller.
TableSpec summaryTable(const std::vector<ProjectSummaryRow>& rows, const std::string& locale) {
    const std::vector<ProjectSummaryColumn> columns = projectSummaryColumns(locale);
    TableSpec t;
    t.style.padLeft = t.style.padRight = 2;
    t.minSizePt = 6.5;
    TableLine head;
    int outcomeColumn = -1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const bool leftAligned = columns[c].key == "chainLabel" || columns[c].key == "description";
        const bool whole = columns[c].monospace || columns[c].key == "outcome";
        t.columns.push_back({columns[c].key == "chainLabel" ? 28.0 : 0.0,
                             leftAligned ? TextAlign::Left : TextAlign::Centre, whole});
        head.push_back({columns[c].label});
        if (columns[c].key == "outcome") outcomeColumn = static_cast<int>(c);
    }
    t.head.push_back(std::move(head));
    t.bodyLineCount = rows.size();
    t.bodyLineAt = [&rows, columns](std::size_t i) {
        TableLine line;
        for (const ProjectSummaryColumn& column : columns)
            line.push_back({projectSummaryCell(rows[i], column.key)});
        return line;
    };
    t.styleCell = [outcomeColumn](const CellRef& cell, CellStyle& style) {
        if (cell.section == TableSection::Body && cell.column == outcomeColumn && cell.text == "NOK")
            style.colour = NOK_RED;
    };
    return t;
}

// The first page and then each chain's pages; chainAt gives a chain's data when it is written, so
// only one chain's pictures are held at a time.
std::string writeProjectReport(const std::string& projectName, const std::string& exportedAt,
                               const std::string& locale, const std::vector<ProjectSummaryRow>& summaryRows,
                               std::size_t chainCount,
                               const std::function<ChainReportData(std::size_t)>& chainAt,
                               const ReportOptions& options) {
    std::unique_ptr<PdfDocument> doc = newReportDocument(options);
    doc->setCancelFlag(options.cancel);
    const ReportLabels& l = reportLabelsFor(locale);
    drawPageFooters(*doc, exportedAt);
    const std::string projectLine =
        displayProjectName(projectName, l) + " · " + std::to_string(chainCount) + " " + l.chainCount;
    double y = drawReportHeader(*doc, l.projectReportTitle, projectLine, l, exportedAt);
    doc->text("1 " + l.sectionProjectSummary, MARGIN, y, TextStyle{SECTION_SIZE, true, BLACK});
    y += GAP_AFTER_SECTION;
    drawTable(*doc, summaryTable(summaryRows, locale), y);

    const TextStyle titleStyle{SECTION_SIZE, true, BLACK};
    for (std::size_t i = 0; i < chainCount; ++i) {
        doc->addPage();
        const ChainReportData chain = chainAt(i);
        // A long label wraps onto a second line (then ends in an ellipsis) and moves the rule down.
        const TextBlock title = doc->layout(chain.chainLabel.empty() ? l.unnamedChain : chain.chainLabel,
                                            titleStyle, CONTENT_WIDTH, false, 2);
        doc->drawLines(title, MARGIN, 22, lineHeight(SECTION_SIZE));
        const double rule = 26 + (std::max(1, title.lineCount()) - 1) * lineHeight(SECTION_SIZE);
        doc->rule(MARGIN, rule, CONTENT_RIGHT, rule);
        writeChainSections(*doc, chain, rule + 10, options);
    }
    return doc->finish();
}

}  // namespace

namespace {

// The data from the chain's header and specification and the given rows (normal already).
ChainReportData reportDataWith(const ToleranceChain& chain, ChainRows rows, const std::string& projectName,
                               const std::string& locale, const std::string& exportedAt) {
    ChainReportData d;
    d.projectName = projectName;
    d.chainLabel = formatChainLabel(chain, locale);
    d.specification = chain.specification;
    d.header = chain.header;
    d.chainRows = std::move(rows);
    d.analysis = analyzeChain(d.specification, d.chainRows);
    if (d.chainRows.size() <= MAX_REPORT_DIAGRAM_ROWS)
        d.diagramSvg = renderChainDiagramSvg(d.chainRows, d.specification, d.analysis, locale);
    d.distributionChartSvg = renderDistributionChartSvg(d.analysis, d.specification.lowerLimit,
                                                        d.specification.upperLimit, locale);
    d.exportedAt = exportedAt;
    d.locale = locale;
    return d;
}

}  // namespace

ChainReportData chainReportDataOf(const ToleranceChain& chain, const std::string& projectName,
                                  const std::string& locale, const std::string& exportedAt) {
    ChainContent content = extractChainContent(chain);
    return reportDataWith(chain, std::move(content.chainRows), projectName, locale, exportedAt);
}

ChainReportData chainReportDataOf(const ChainPtr& chain, const std::string& projectName,
                                  const std::string& locale, const std::string& exportedAt) {
    if (!rowsAreNormal(chain->chainRows)) return chainReportDataOf(*chain, projectName, locale, exportedAt);
    return reportDataWith(*chain, chain->chainRows, projectName, locale, exportedAt);
}

ProjectReportData collectProjectReportData(const Project& project, const std::string& locale,
                                           const std::string& exportedAt) {
    ProjectReportData d;
    d.projectName = project.projectName;
    d.exportedAt = exportedAt;
    d.locale = locale;
    d.summaryRows = projectSummaryRows(project, locale);
    d.chains.reserve(project.chains.size());
    for (const ChainPtr& chain : project.chains) {
        d.chains.push_back(chainReportDataOf(chain, project.projectName, locale, exportedAt));
        d.chains.back().lengthUnit = project.lengthUnit;
    }
    return d;
}

ProjectReportData collectProjectReportData(const Project& project, const std::string& locale) {
    return collectProjectReportData(project, locale, formatExportedAtNow(locale));
}

std::string buildProjectReport(const ProjectReportData& data, const ReportOptions& options) {
    return writeProjectReport(
        data.projectName, data.exportedAt, data.locale, data.summaryRows, data.chains.size(),
        [&data](std::size_t i) { return data.chains[i]; }, options);
}

std::string buildProjectReport(const Project& project, const std::string& locale,
                               const std::string& exportedAt, const ReportOptions& options) {
    const std::vector<ProjectSummaryRow> summaryRows = projectSummaryRows(project, locale);
    return writeProjectReport(
        project.projectName, exportedAt, locale, summaryRows, project.chains.size(),
        [&](std::size_t i) {
            ChainReportData d = chainReportDataOf(project.chains[i], project.projectName, locale, exportedAt);
            d.lengthUnit = project.lengthUnit;
            return d;
        },
        options);
}

std::string projectReportFileName(const ProjectReportData& data) {
    return projectReportFileName(data.projectName, data.locale);
}

std::string projectReportFileName(std::string_view projectName, std::string_view locale) {
    const ReportLabels& l = reportLabelsFor(locale);
    return sanitizeFileNamePart(displayProjectName(projectName, l)) + "_" + l.projectPdfFilenameSuffix +
           ".pdf";
}

}  // namespace zelkora::report
