#include "report/report_methods.hpp"

#include <string>

#include "core/charts/contributions_chart.hpp"
#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/format_input.hpp"
#include "core/solve/stack_methods.hpp"
#include "report/report_page.hpp"

namespace zelkora::report {

namespace {

std::string plusMinus(double v, const std::string& unit) {
    return formatPlusMinus(FormatInput::of(v), 4) + " " + unit;
}

std::string figure(const NumberOrNA& v, int decimals) {
    return formatResultNumber(formatInputOf(v), decimals);
}

}  // namespace

double writeMethodsAndContributions(PdfDocument& doc, const ChainReportData& data, double y,
                                    double chartScale) {
    const std::string locale(catalogueLocale(data.locale));
    const StackMethods m = stackMethods(data.specification, data.chainRows, data.analysis);
    const std::string unit = unitSymbol(data.lengthUnit);
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {translate(locale, "preview.method.rss3Sigma"), plusMinus(m.rss3Sigma, unit)},
        {translate(locale, "preview.method.mrss"), plusMinus(m.mrss, unit)},
        {translate(locale, "preview.method.bender"), plusMinus(m.bender, unit)},
        {"Cf", formatResultNumber(FormatInput::of(m.correctionFactor), 3)},
        {translate(locale, "preview.method.sigmaLevel"), figure(m.sigmaLevel, 2)},
        {translate(locale, "preview.method.ppmLongTerm"), figure(m.ppmTotalLongTerm, 3)},
    };
    y = ensureSpace(doc, y, GAP_AFTER_SUBHEADING + 20);
    y = subheading(doc, translate(locale, "report.methods"), y);
    y = drawKeyValueGrid(doc, pairs, y, 3);

    if (data.chainRows.size() > MAX_REPORT_DIAGRAM_ROWS) {
        // Fitted to a page, the bars of so many rows would be thinner than a line, and the figure
        // would take memory in proportion to the rows: a note says so, as for the diagram.
        const double L = lineHeight(BODY_SIZE);
        y = ensureSpace(doc, y, GAP_AFTER_SUBHEADING + L);
        y = subheading(doc, translate(locale, "report.contributions"), y);
        doc.text(
            translate(locale, "report.diagramTooLong", {{"limit", std::to_string(MAX_REPORT_DIAGRAM_ROWS)}}),
            MARGIN, y, TextStyle{BODY_SIZE, false, BLACK});
        return y + L + GAP_AFTER_BLOCK;
    }
    const std::optional<ContributionsChart> chart =
        buildContributionsChart(data.chainRows, data.analysis, reportContributionsStyle(locale));
    if (!chart) return y;
    return drawSubheadedFigure(doc, translate(locale, "report.contributions"), chart->svg, chartScale, y)
        .value_or(y);
}

}  // namespace zelkora::report
