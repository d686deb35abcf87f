/*
 * Builds the PDF report for one tolerance chain: a header, numbered sections for information,
 * specification, inputs, diagram and analysis, then the methods and simulation blocks.
 * buildChainReport creates the document, sets the page-end footer callback before anything is
 * drawn, draws the header and passes the running y position (mm from the page top) to
 * writeChainSections. Each writer draws from y and returns the y below what it drew. A writer
 * calls ensureSpace or addPage when its content would pass CONTENT_BOTTOM. The input table's body
 * lines are built on demand through a callback, so a long chain holds only one line at a time.
 */
#include "report/chain_report.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/charts/diagram_layout.hpp"
#include "core/format/number_format.hpp"
#include "core/format/trim.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "core/model/format_input.hpp"
#include "core/model/shaft_hole.hpp"
#include "report/pdf_export_error.hpp"
#include "report/report_font.hpp"
#include "report/report_images.hpp"
#include "report/report_methods.hpp"
#include "report/report_simulation.hpp"
#include "report/report_table.hpp"

namespace zelkora::report {

namespace {

constexpr const char* FULL_COLON = "：";  // U+FF1A, in both languages
constexpr const char* SEPARATOR = " · ";  // a middle dot between two spaces
constexpr const char* DASH = "—";         // U+2014
constexpr double HEADER_GAP = 6;          // between the project line and the export time
// The diagram's labels are 8 units high; it is printed so that they are at least 6 pt.
constexpr double DIAGRAM_TEXT_UNITS = 8;
constexpr double MIN_DIAGRAM_TEXT_PT = 6;

// Plain and bold body text, shared by the key–value grids, the notes and the analysis lines.
const TextStyle BODY{BODY_SIZE, false, BLACK};
const TextStyle BODY_BOLD{BODY_SIZE, true, BLACK};

// Trims the text first, so text made only of whitespace also shows as the dash instead of a blank
// cell.
std::string orDash(std::string_view text) {
    const std::string_view t = trimWhitespace(text);
    return t.empty() ? std::string(DASH) : std::string(t);
}

// Overloads let missing values (NumberOrNA, OptNum) and plain doubles all go through formatFixed.
// The default is 4 decimals; Cp-like figures pass 2.
std::string fixed(const NumberOrNA& v, int decimals = 4) { return formatFixed(formatInputOf(v), decimals); }
std::string fixed(const OptNum& v, int decimals = 4) { return formatFixed(FormatInput::of(v), decimals); }
std::string fixed(double v, int decimals = 4) { return formatFixed(FormatInput::of(v), decimals); }

// The row number as the file holds it, "—" when missing.
std::string rowNumber(const OptNum& no) { return no ? formatShortest(*no) : std::string(DASH); }

// Only the sign is shown: 0.5 gives "+1" and -3 gives "-1". NaN fails both comparisons and gets
// the dash.
std::string direction(double d) {
    if (d > 0) return "+1";
    if (d < 0) return "-1";
    return DASH;  // 0, or not a number
}

// Draws the heading at y without moving y, so callers add GAP_AFTER_SECTION themselves. Returns
// number + 1 so a caller can pass the next section its number.
int sectionHeading(PdfDocument& doc, int number, const std::string& title, double y) {
    doc.text(std::to_string(number) + " " + title, MARGIN, y, TextStyle{SECTION_SIZE, true, BLACK});
    return number + 1;
}

// Right, and any value that is not one of the listed enumerators, falls through to the
// right-alignment label.
const std::string& alignLabel(const ChainRow& row, const ReportLabels& l) {
    switch (shaftHoleAlignOf(row)) {
        case ShaftHoleAlign::Left:
            return l.alignLeft;
        case ShaftHoleAlign::Center:
            return l.alignCenter;
        case ShaftHoleAlign::Right:
            break;
    }
    return l.alignRight;
}

// The tolerance as the calculation takes it and, under it for a part given as drawn, the drawn form
// ("40 +0.10/−0.05"); the nominal beside it is the symmetric one.
std::string toleranceCell(const ChainRow& row, RowPart part) {
    std::string cell = "±" + fixed(toleranceOf(row, part));
    // drawnText gives a value only for a part given as drawn. The newline puts that form on a
    // second line inside the same cell.
    if (const auto drawn = drawnText(row, part)) cell += "\n" + *drawn;
    return cell;
}

// The input table's lines for one row: one for a linear row, two for a hole/shaft row; with
// distributions, each part's last cell says how it spreads.
std::vector<TableLine> inputLines(const ChainRow& row, const ReportLabels& l, const std::string* locale) {
    // A linear row is one table line with the same eight columns as the head, plus the
    // distribution cell when a locale is passed.
    if (row.itemType != ItemType::ShaftHole) {
        TableLine line = {{rowNumber(row.no)},
                          {l.typeLinear},
                          {orDash(row.partCode)},
                          {orDash(row.description)},
                          {direction(row.direction)},
                          {fixed(row.nominalDim)},
                          {toleranceCell(row, RowPart::Linear)},
                          {fixed(row.cp, 2)}};
        if (locale) line.push_back({distributionCell(row.distribution, *locale)});
        return {std::move(line)};
    }
    // The hole and shaft lists hold part, description, nominal, tolerance and Cp (plus
    // distribution), that is, every column after Type except Direction.
    std::vector<TableCell> hole = {{l.holePartPrefix + " " + orDash(row.partCode)},
                                   {orDash(row.description)},
                                   {fixed(row.holeNominal)},
                                   {toleranceCell(row, RowPart::Hole)},
                                   {fixed(row.holeCp, 2)}};
    std::vector<TableCell> shaft = {{l.shaftPartPrefix + " " + orDash(row.shaftPartCode)},
                                    {orDash(row.shaftDescription)},
                                    {fixed(row.shaftNominal)},
                                    {toleranceCell(row, RowPart::Shaft)},
                                    {fixed(row.shaftCp, 2)}};
    if (locale) {
        hole.push_back({distributionCell(row.holeDistribution, *locale)});
        shaft.push_back({distributionCell(row.shaftDistribution, *locale)});
    }
    // The row's order setting decides whether the shaft or the hole takes the first table line.
    const bool shaftFirst = shaftHoleOrderOf(row) == ShaftHoleOrder::ShaftFirst;
    const auto& first = shaftFirst ? shaft : hole;
    const auto& second = shaftFirst ? hole : shaft;
    // No., type and the direction dash carry a span of 2, so they cover both lines. The second
    // line then needs only the five (or six) part cells.
    TableLine a = {{rowNumber(row.no), 2},
                   {l.typeShaftHole + "\n" + alignLabel(row, l), 2},
                   first[0],
                   first[1],
                   {DASH, 2},
                   first[2],
                   first[3],
                   first[4]};
    if (locale) a.push_back(first[5]);
    return {std::move(a), second};
}

// The input table: its lines are made as they are drawn, so a chain of any length costs memory
// for one line at a time.
TableSpec inputTable(const ChainReportData& data, const ReportLabels& l) {
    TableSpec t;
    // Numbers, directions and tolerances never break inside.
    t.columns = {{10, TextAlign::Centre, true}, {24, TextAlign::Left},         {22, TextAlign::Left},
                 {38, TextAlign::Left},         {12, TextAlign::Centre, true}, {20, TextAlign::Centre, true},
                 {26, TextAlign::Centre, true}, {12, TextAlign::Centre, true}};
    t.head = {{{"No."},
               {l.tableColType},
               {l.tableColPart},
               {l.tableColDescription},
               {l.tableColDirection},
               {l.tableColNominal},
               {l.tableColTolerance},
               {"Cp"}}};
    // An empty chain still draws one body line: seven dashes and the no-items note in the Cp
    // column.
    if (data.chainRows.empty()) {
        TableLine line(7, TableCell{DASH});
        line.push_back({l.noItems});
        t.body.push_back(std::move(line));
        t.columns[7].wholeWords = false;  // the note stands in the Cp column
        return t;
    }
    // A chain with distributions gets their column; the description gives up the room for it.
    std::optional<std::string> locale;
    // When any row has a distribution, Type and Description are narrowed and a ninth column with
    // its own head cell is added. Every line from inputLines then has a ninth cell.
    if (hasRowDistributions(data.chainRows)) {
        // The locale is held as an owned string because the body callback below captures it by
        // value and runs after this function returns.
        locale = std::string(catalogueLocale(data.locale));
        t.columns[1].width = 20;
        t.columns[3].width = 26;
        t.columns.push_back({26, TextAlign::Left});
        t.head[0].push_back({translate(*locale, "chart.distribution")});
    }
    // Table line → (row, which of its lines).
    auto index = std::make_shared<std::vector<std::pair<std::uint32_t, std::uint8_t>>>();
    index->reserve(data.chainRows.size());
    for (std::size_t r = 0; r < data.chainRows.size(); ++r) {
        index->emplace_back(static_cast<std::uint32_t>(r), 0);
        if (data.chainRows[r].itemType == ItemType::ShaftHole)
            index->emplace_back(static_cast<std::uint32_t>(r), 1);
    }
    t.bodyLineCount = index->size();
    // data and l are captured by reference, so the table must be drawn while both still exist;
    // writeChainSections draws it at once. Each call rebuilds all lines of the row and keeps one;
    // the min keeps the index within the lines returned.
    t.bodyLineAt = [&data, &l, index, locale](std::size_t i) {
        const auto [row, part] = (*index)[i];
        std::vector<TableLine> lines = inputLines(data.chainRows[row], l, locale ? &*locale : nullptr);
        return std::move(lines[std::min<std::size_t>(part, lines.size() - 1)]);
    };
    return t;
}

// The outcome table: summary figures on the left, capability on the right.
TableSpec outcomeTable(const ChainReportData& data, const ReportLabels& l) {
    const ChainAnalysis& a = data.analysis;
    std::vector<std::pair<std::string, std::string>> leftPairs = {
        {l.nominalGapPlain, fixed(a.nominalGap)},
        {l.worstCaseTolerance, formatPlusMinus(FormatInput::of(a.worstCaseTolerance))},
        {l.rssTolerance, formatPlusMinus(FormatInput::of(a.rssTolerance))},
    };
    // Gasket mode adds three compression lines, so the summary side has 3 or 6 pairs while the
    // capability side always has 7.
    if (data.specification.objectiveType == ObjectiveType::GasketCompression) {
        leftPairs.push_back({l.gasketCompressionMin, fixed(a.gasketCompressionMinPct, 2)});
        leftPairs.push_back({l.gasketCompressionMid, fixed(a.gasketCompressionMidPct, 2)});
        leftPairs.push_back({l.gasketCompressionMax, fixed(a.gasketCompressionMaxPct, 2)});
    }
    // The predicted ppm and yield as the results panel gives them.
    const std::string_view catalogue = catalogueLocale(data.locale);
    const std::vector<std::pair<std::string, std::string>> rightPairs = {
        {l.targetCpk, fixed(a.targetCpk, 2)},
        {"Cp", fixed(a.cp, 2)},
        {"Cpk", fixed(a.cpk, 2)},
        {translate(catalogue, "preview.ppmBelow"), formatPpm(formatInputOf(a.ppmBelow))},
        {translate(catalogue, "preview.ppmAbove"), formatPpm(formatInputOf(a.ppmAbove))},
        {translate(catalogue, "preview.ppmTotal"), formatPpm(formatInputOf(a.ppmTotal))},
        {translate(catalogue, "preview.yield"), formatYieldFromPpm(formatInputOf(a.ppmTotal))},
    };
    TableSpec t;
    t.columns = {{52, TextAlign::Left},
                 {31, TextAlign::Right, true},
                 {52, TextAlign::Left},
                 {31, TextAlign::Right, true}};
    t.head = {{{l.outcomeSummary, 1, 2}, {l.outcomeCapability, 1, 2}}};
    // Pads the shorter side with empty cells: 3 and 7 pairs give 7 lines, and so do 6 and 7.
    const std::size_t lines = std::max(leftPairs.size(), rightPairs.size());
    for (std::size_t i = 0; i < lines; ++i) {
        TableLine line;
        // std::as_const gives both pointers the same const type so they can share one initializer
        // list.
        for (const auto* side : {&std::as_const(leftPairs), &rightPairs}) {
            if (i < side->size()) {
                line.push_back({(*side)[i].first});
                line.push_back({(*side)[i].second});
            } else {
                line.push_back({});
                line.push_back({});
            }
        }
        t.body.push_back(std::move(line));
    }
    const bool nok = a.analysisOutcome == AnalysisOutcome::NotOK;
    t.styleCell = [nok](const CellRef& cell, CellStyle& style) {
        if (cell.column == 2) style.padLeft = 10.5;
        if (cell.section == TableSection::Head) {
            style.align = TextAlign::Left;
            return;
        }
        style.bold = cell.column % 2 == 0;
        if (nok && cell.column == 3 && cell.line == 2) style.colour = NOK_RED;
    };
    return t;
}

// The capability side of the outcome table: target Cpk, Cp, Cpk, three ppm figures and the yield
// (as many lines as the summary side has even in gasket mode, or more).
constexpr std::size_t OUTCOME_CAPABILITY_LINES = 7;

// The space the outcome table asks for before it is drawn.
double outcomeTableSpace(std::size_t lines) {
    // Counts the head line and each body line as a text line plus top and bottom padding, plus
    // rules and the gap after the block. So 7 lines reserve 8 padded text lines.
    const double L = lineHeight(BODY_SIZE);
    return L + 2 * CELL_PADDING_V + 2 * RULE_WIDTH + static_cast<double>(lines) * (L + 2 * CELL_PADDING_V) +
           RULE_WIDTH + GAP_AFTER_BLOCK;
}

std::unique_ptr<ReportImage> pictureOf(const std::optional<std::string>& svg, double scale) {
    // A missing or empty SVG gives no picture, and callers then skip the figure.
    if (!svg || svg->empty()) return nullptr;
    return ReportImage::fromSvg(*svg, scale);
}

// Where a long diagram may be cut (mm from its top at that width): between two bands, under the
// first one's dimension line and above the next one's blocks. The last band stays with the sums
// under it.
std::vector<double> diagramCuts(const ImageSize& svg, double mmPerUnit) {
    namespace D = DiagramCanvas;
    std::vector<double> cuts;
    // Candidate cuts start under the first band's dimension line and step one band at a time. They
    // stop one band above the bottom padding, so the last band is never cut off from the sums
    // under it. Each cut is converted to mm with mmPerUnit.
    const double last = svg.height - D::paddingBottom - D::bandStep;
    for (double c = D::firstBandTop + D::dimLineOffset + 6; c <= last; c += D::bandStep)
        cuts.push_back(c * mmPerUnit);
    return cuts;
}

// The diagram section. The picture is fitted into the image box while its labels stay at least
// MIN_DIAGRAM_TEXT_PT; a longer chain's takes the content width and goes on over further pages,
// cut between bands.
double drawDiagramSection(PdfDocument& doc, const ReportImage& diagram, int number, const std::string& title,
                          double y) {
    const ImageSize svg = diagram.figureSize();
    const ImageSize fit = fitImage(diagram.pixelWidth(), diagram.pixelHeight());
    // Label height on paper is 8 units × mm per unit (fit.width / svg.width). For example, an SVG
    // 400 units wide fitted to 100 mm gives 0.25 mm per unit and 2 mm labels, which are compared
    // with 6 pt converted to mm.
    const bool readable = DIAGRAM_TEXT_UNITS * fit.width / svg.width >= MIN_DIAGRAM_TEXT_PT * PT_TO_MM;
    // A fitted picture is drawn whole, centred, when its labels are readable or when it stays
    // under IMAGE_MAX_HEIGHT.
    if (readable || fit.height < IMAGE_MAX_HEIGHT) {
        y = ensureSpace(doc, y, GAP_AFTER_SECTION + fit.height);
        sectionHeading(doc, number, title, y);
        y += GAP_AFTER_SECTION;
        // If the picture still does not fit under the heading, the heading is drawn again on a new
        // page so it stays with the picture.
        if (y + fit.height > CONTENT_BOTTOM) {
            doc.addPage();
            y = MARGIN;
            sectionHeading(doc, number, title, y);
            y += GAP_AFTER_SECTION;
        }
        diagram.draw(doc, MARGIN + (CONTENT_WIDTH - fit.width) / 2, y, fit.width, fit.height);
        return y + fit.height + GAP_AFTER_BLOCK;
    }
    // The long diagram is drawn at full content width. This height keeps the pixel aspect ratio.
    const double height = CONTENT_WIDTH * diagram.pixelHeight() / diagram.pixelWidth();
    const std::vector<double> cuts = diagramCuts(svg, CONTENT_WIDTH / svg.width);
    // Only half the image maximum is reserved, because the picture goes on over later pages
    // anyway.
    y = ensureSpace(doc, y, GAP_AFTER_SECTION + IMAGE_MAX_HEIGHT / 2);
    sectionHeading(doc, number, title, y);
    y += GAP_AFTER_SECTION;
    double from = 0;
    // Each page gets the slice [from, to) and ends at the deepest cut that fits in the room left.
    // For example, with from 0, room 200 and cuts at 50, 120 and 230, the slice ends at 120.
    while (from < height) {
        const double room = CONTENT_BOTTOM - y;
        double to = height;
        if (from + room < height) {
            to = from;
            for (double c : cuts)
                if (c > from && c <= from + room) to = c;
            // No cut within a whole page: the picture is cut where the page ends.
            if (to <= from) to = from + room;
        }
        diagram.drawPart(doc, MARGIN, y, CONTENT_WIDTH, height, from, to);
        y += to - from;
        from = to;
        if (from < height) {
            doc.addPage();
            y = MARGIN;
        }
    }
    return y + GAP_AFTER_BLOCK;
}

// Any outcome other than OK or NotOK prints as "NA".
std::string verdictText(AnalysisOutcome outcome) {
    if (outcome == AnalysisOutcome::NotOK) return "NOK";
    if (outcome == AnalysisOutcome::OK) return "OK";
    return "NA";
}

// The chain's information, with the notes under it.
double writeInformation(PdfDocument& doc, const ChainHeader& h, const ReportLabels& l, int number, double y) {
    // Reserves the heading plus two grid lines so the heading is never left alone at a page
    // bottom.
    y = ensureSpace(doc, y, GAP_AFTER_SECTION + 2 * (GRID_LINE_ADVANCE + GRID_LINE_EXTRA) + 2.5);
    sectionHeading(doc, number, l.sectionChainInfo, y);
    y += GAP_AFTER_SECTION;
    const std::string notes(trimWhitespace(h.notes));
    y = drawKeyValueGrid(doc,
                         {{l.interfaceId, h.interfaceId},
                          {l.axis, h.axis},
                          {l.description, h.calculatedInterface},
                          {l.drawingNo, h.documentCode},
                          {l.owner, h.responsibleDesigners},
                          {l.version, h.version},
                          {l.date, h.date}},
                         y, 4, notes.empty() ? GAP_AFTER_BLOCK : 0);
    if (!notes.empty()) {
        const std::string label = l.notes + FULL_COLON;
        const double labelWidth = doc.textWidth(label, BODY_BOLD);
        // The notes wrap in the width left beside the bold label, but never in less than 8 mm.
        const TextBlock text = doc.layout(notes, BODY, std::max(8.0, CONTENT_WIDTH - labelWidth - 0.5));
        doc.text(label, MARGIN, y, BODY_BOLD);
        // Long notes continue on the next page, a line at a time.
        double baseline = y;
        for (int i = 0; i < text.lineCount(); ++i) {
            if (baseline > CONTENT_BOTTOM) {
                doc.addPage();
                // A continued note line starts 2.5 mm below the margin, the same baseline offset
                // the grid uses.
                baseline = MARGIN + 2.5;
            }
            doc.drawLine(text, i, MARGIN + labelWidth + 0.5, baseline);
            baseline += GRID_LINE_ADVANCE;
        }
        y = baseline + GAP_AFTER_BLOCK;
    }
    return y;
}

// The specification and targets, with the gasket's figures in gasket mode.
double writeSpecification(PdfDocument& doc, const Specification& spec, const ReportLabels& l, int number,
                          double y) {
    // The limits and target are formatted once because both layouts show them.
    const std::string lower = fixed(spec.lowerLimit);
    const std::string upper = fixed(spec.upperLimit);
    const std::string targetCpk = fixed(spec.targetCpk, 2);
    y = ensureSpace(doc, y, GAP_AFTER_SECTION + 2 * (GRID_LINE_ADVANCE + GRID_LINE_EXTRA) + 2.5);
    sectionHeading(doc, number, l.sectionSpecTarget, y);
    y += GAP_AFTER_SECTION;
    if (spec.objectiveType == ObjectiveType::GasketCompression) {
        y = drawKeyValueGrid(doc,
                             {{l.targetMode, l.targetModeGasket},
                              {l.gasketNominal, fixed(spec.gasketNominalGap)},
                              {l.gasketTolerance, formatPlusMinus(FormatInput::of(spec.gasketTolerance))},
                              {l.gasketMinCompression, fixed(spec.gasketMinCompressionPct, 2)},
                              {l.gasketMaxCompression, fixed(spec.gasketMaxCompressionPct, 2)},
                              {l.specLower, lower},
                              {l.specUpper, upper},
                              {l.targetCpk, targetCpk}},
                             y);
    } else {
        // Layout {1, 3} puts the target mode alone on the first grid line and the three figures on
        // the second.
        y = drawKeyValueGrid(doc,
                             {{l.targetMode, l.targetModeLimits},
                              {l.specLower, lower},
                              {l.specUpper, upper},
                              {l.targetCpk, targetCpk}},
                             y, 4, GAP_AFTER_BLOCK, {1, 3});
    }
    return y;
}

// The diagram section when there is a diagram, or its note when the chain is too long for one; a
// written section takes the number and advances it.
double writeDiagram(PdfDocument& doc, const ChainReportData& data, const ReportLabels& l, int& number,
                    double y, double scale) {
    const double L = lineHeight(BODY_SIZE);
    // A picture wins when the SVG renders. Otherwise a chain over the row limit gets a note
    // section. Otherwise no section is written and number stays unchanged.
    if (auto diagram = pictureOf(data.diagramSvg, scale)) {
        y = drawDiagramSection(doc, *diagram, number, l.sectionDiagram, y);
        ++number;
    } else if (data.chainRows.size() > MAX_REPORT_DIAGRAM_ROWS) {
        y = ensureSpace(doc, y, GAP_AFTER_SECTION + 2.5 + L);
        sectionHeading(doc, number++, l.sectionDiagram, y);
        y += GAP_AFTER_SECTION + 2.5;
        std::string note = l.diagramTooLong;
        // Only the first "{limit}" is replaced; 7 is that placeholder's length.
        const std::size_t at = note.find("{limit}");
        if (at != std::string::npos) note.replace(at, 7, std::to_string(MAX_REPORT_DIAGRAM_ROWS));
        doc.text(note, MARGIN, y, BODY);
        y += L + GAP_AFTER_BLOCK;
    }
    return y;
}

// The analysis: heading, conclusion and specification range stay with the outcome table; then the
// range against the target, with the chart when there is one.
double writeAnalysis(PdfDocument& doc, const ChainReportData& data, const ReportLabels& l, int number,
                     double y, double chartScale) {
    const double L = lineHeight(BODY_SIZE);
    const std::string lower = fixed(data.specification.lowerLimit);
    const std::string upper = fixed(data.specification.upperLimit);
    const std::size_t outcomeLines = OUTCOME_CAPABILITY_LINES;
    // The reservation adds the same steps that follow (section gap, 2.5, 5.5, L + 2.5) to the
    // whole outcome table, so the heading, conclusion, range and table start on one page.
    y = ensureSpace(doc, y, GAP_AFTER_SECTION + 2.5 + 5.5 + L + 2.5 + outcomeTableSpace(outcomeLines));
    sectionHeading(doc, number, l.sectionAnalysis, y);
    y += GAP_AFTER_SECTION;
    y += 2.5;
    const std::string conclusion = l.conclusion + FULL_COLON;
    doc.text(conclusion, MARGIN, y, BODY_BOLD);
    const AnalysisOutcome outcome = data.analysis.analysisOutcome;
    // The verdict starts right after the bold label's measured width, and is red only for NOK.
    doc.text(verdictText(outcome), MARGIN + doc.textWidth(conclusion, BODY_BOLD), y,
             TextStyle{BODY_SIZE, true, outcome == AnalysisOutcome::NotOK ? NOK_RED : BLACK});
    y += 5.5;
    doc.text(l.specRangePrefix + FULL_COLON + lower + " ~ " + upper, MARGIN, y, BODY_BOLD);
    y += L + 2.5;
    y = ensureSpace(doc, y, outcomeTableSpace(outcomeLines));
    y = drawTable(doc, outcomeTable(data, l), y);
    y += GAP_AFTER_BLOCK + GAP_AFTER_BLOCK;

    // The range against the target, with the chart when there is one.
    auto chart = pictureOf(data.distributionChartSvg, chartScale);
    std::optional<ImageSize> chartSize;
    if (chart) {
        chartSize = fitImage(chart->pixelWidth(), chart->pixelHeight());
        // The subheading and chart are reserved together so the chart never starts a page without
        // its title.
        y = ensureSpace(doc, y, GAP_AFTER_SUBHEADING + chartSize->height + 2);
    } else {
        y = ensureSpace(doc, y, GAP_AFTER_SUBHEADING);
    }
    doc.text(l.outcomeRangeVsTarget, MARGIN, y, TextStyle{SUBHEADING_SIZE, true, BLACK});
    y += GAP_AFTER_SUBHEADING;
    if (chart) {
        chart->draw(doc, MARGIN, y, chartSize->width, chartSize->height);
        y += chartSize->height + 2;
    }
    return y;
}

}  // namespace

// Font bytes from the options are used when given; otherwise the default report font is loaded.
std::unique_ptr<PdfDocument> newReportDocument(const ReportOptions& options) {
    std::shared_ptr<ReportFont> font =
        options.fontData ? ReportFont::fromBytes(*options.fontData) : loadReportFont();
    return std::make_unique<PdfDocument>(std::move(font));
}

// Adds a page only when a block of the given height starting at y would pass CONTENT_BOTTOM. The
// returned y is where the block should start.
double ensureSpace(PdfDocument& doc, double y, double height) {
    if (y + height > CONTENT_BOTTOM) {
        doc.addPage();
        return MARGIN;
    }
    return y;
}

double subheading(PdfDocument& doc, const std::string& text, double y) {
    doc.text(text, MARGIN, y, TextStyle{SUBHEADING_SIZE, true, BLACK});
    return y + GAP_AFTER_SUBHEADING;
}

// Returns nullopt, with nothing drawn, when the SVG gives no picture; otherwise returns the y
// under the figure and its gap.
std::optional<double> drawSubheadedFigure(PdfDocument& doc, const std::string& title, const std::string& svg,
                                          double scale, double y) {
    std::unique_ptr<ReportImage> picture = ReportImage::fromSvg(svg, scale);
    if (!picture) return std::nullopt;
    const ImageSize size = fitImage(picture->pixelWidth(), picture->pixelHeight());
    y = ensureSpace(doc, y, GAP_AFTER_SUBHEADING + size.height + 2);
    y = subheading(doc, title, y);
    picture->draw(doc, MARGIN, y, size.width, size.height);
    return y + size.height + 2 + GAP_AFTER_BLOCK;
}

// Pairs are laid out in grid lines: layout[i] sets how many pairs go on line i, and later lines
// use perLine. Counts below 1 become 1. With 7 pairs and perLine 4 the lines hold 4 and 3; with 4
// pairs and {1, 3} they hold 1 and 3.
double drawKeyValueGrid(PdfDocument& doc, const std::vector<std::pair<std::string, std::string>>& pairs,
                        double y, int perLine, double gapAfter, const std::vector<int>& layout) {
    double baseline = y + 2.5;
    std::size_t next = 0;
    std::size_t lineIndex = 0;
    perLine = std::max(1, perLine);
    while (next < pairs.size()) {
        const int count = lineIndex < layout.size() ? std::max(1, layout[lineIndex]) : perLine;
        const std::size_t end = std::min(pairs.size(), next + static_cast<std::size_t>(count));
        // Width comes from the line's count, not from the pairs left, so a short last line keeps
        // the same column positions.
        const double columnWidth = CONTENT_WIDTH / count;
        struct Cell {
            double x, labelWidth;
            TextBlock label;
            TextBlock value;
        };
        std::vector<Cell> cells;
        int tallest = 1;
        for (std::size_t i = next; i < end; ++i) {
            const double x = MARGIN + static_cast<double>(i - next) * columnWidth;
            // A label too wide to leave the value its 8 mm in the column wraps, so that it never
            // runs into the next column's label.
            const double labelRoom = std::max(8.0, columnWidth - 8 - 1.5);
            TextBlock label = doc.layout(pairs[i].first + FULL_COLON, BODY_BOLD, labelRoom);
            const double labelWidth = label.widestLine();
            TextBlock value =
                doc.layout(orDash(pairs[i].second), BODY, std::max(8.0, columnWidth - labelWidth - 1.5));
            // tallest starts at 1, so a grid line always advances by at least one text line.
            tallest = std::max({tallest, value.lineCount(), label.lineCount()});
            cells.push_back(Cell{x, labelWidth, std::move(label), std::move(value)});
        }
        // A grid line that would run past the content bottom starts the next page; one taller than
        // a page goes on over the next, a line of text at a time.
        const double pageLines = (CONTENT_BOTTOM - (MARGIN + 2.5)) / GRID_LINE_ADVANCE + 1;
        // The whole grid line moves to a new page only if it would fit on one page. A taller one
        // starts here and flows on through the per-line check below.
        if (baseline + GRID_LINE_ADVANCE * (tallest - 1) > CONTENT_BOTTOM && tallest <= pageLines) {
            doc.addPage();
            baseline = MARGIN + 2.5;
        }
        for (int k = 0; k < tallest; ++k) {
            if (baseline > CONTENT_BOTTOM) {
                doc.addPage();
                baseline = MARGIN + 2.5;
            }
            for (const Cell& c : cells) {
                if (k < c.label.lineCount()) doc.drawLine(c.label, k, c.x, baseline);
                if (k < c.value.lineCount()) doc.drawLine(c.value, k, c.x + c.labelWidth + 0.5, baseline);
            }
            baseline += GRID_LINE_ADVANCE;
        }
        // The extra space separates grid lines; the last grid line also gets it before gapAfter.
        baseline += GRID_LINE_EXTRA;
        next = end;
        ++lineIndex;
    }
    return baseline + gapAfter;
}

double writeChainSections(PdfDocument& doc, const ChainReportData& data, double y,
                          const ReportOptions& options) {
    const ReportLabels& l = reportLabelsFor(data.locale);
    // Checks for cancellation once before any section is drawn.
    doc.checkCancelled();
    y = writeInformation(doc, data.header, l, 1, y);
    y = writeSpecification(doc, data.specification, l, 2, y);

    // Inputs: the heading stays with the table's head and first line.
    y = ensureSpace(doc, y, GAP_AFTER_SECTION + 2 * (lineHeight(BODY_SIZE) + 2 * CELL_PADDING_V));
    sectionHeading(doc, 3, l.sectionChainInput, y);
    y += GAP_AFTER_SECTION;
    y = drawTable(doc, inputTable(data, l), y) + GAP_AFTER_INPUT_TABLE;

    // Section 4 may be the diagram. writeDiagram advances number only when it writes that section,
    // so the analysis gets 4 or 5.
    int number = 4;
    y = writeDiagram(doc, data, l, number, y, options.diagramScale);
    // Charts use the diagram scale unless a chart scale is given.
    const double chartScale = options.chartScale.value_or(options.diagramScale);
    y = writeAnalysis(doc, data, l, number, y, chartScale);
    y = writeMethodsAndContributions(doc, data, y + GAP_AFTER_BLOCK, chartScale);
    // The simulation block is written only when reportSimulates says the specification and rows
    // call for one.
    if (reportSimulates(data.specification, data.chainRows))
        y = writeSimulationBlock(doc, data, y, chartScale, options.cancel);
    return y;
}

void drawPageFooters(PdfDocument& doc, const std::string& exportedAt) {
    // The callback keeps doc by reference and exportedAt by copy. It draws the rule and footer
    // text at fixed positions near the page bottom whenever the document ends a page.
    doc.setPageEnd([&doc, exportedAt] {
        doc.rule(MARGIN, 284, CONTENT_RIGHT, 284);
        const TextStyle small{SMALL_SIZE, false, BLACK};
        doc.text(FOOTER_TITLE, MARGIN, 287, small);
        doc.text(exportedAt, CONTENT_RIGHT, 287, small, TextAlign::Right);
    });
}

double drawReportHeader(PdfDocument& doc, const std::string& title, const std::string& projectLine,
                        const ReportLabels& labels, const std::string& exportedAt) {
    doc.text(title, MARGIN, 24, TextStyle{TITLE_SIZE, true, BLACK});
    const TextStyle small{SMALL_SIZE, false, BLACK};
    const std::string exported = labels.exported + FULL_COLON + exportedAt;
    // The export time is capped at half the content width, so the project line always keeps at
    // least half.
    const double exportedWidth = std::min(doc.textWidth(exported, small), CONTENT_WIDTH / 2);
    // The project line takes the room the export time leaves, on at most three lines.
    const TextBlock project = doc.layout(labels.project + FULL_COLON + projectLine, small,
                                         CONTENT_WIDTH - exportedWidth - HEADER_GAP, false, 3);
    doc.drawLines(project, MARGIN, 32, lineHeight(SMALL_SIZE));
    doc.text(exported, CONTENT_RIGHT, 32, small, TextAlign::Right);
    // The rule sits at 37 mm for one project line and moves down one small line height for each
    // extra line, up to two more.
    const double rule = 37 + (std::max(1, project.lineCount()) - 1) * lineHeight(SMALL_SIZE);
    doc.rule(MARGIN, rule, CONTENT_RIGHT, rule);
    return rule + GAP_AFTER_TITLE_RULE;
}

// Replaces each of the nine characters that Windows forbids in file names with an underscore; all
// other bytes pass through.
std::string sanitizeFileNamePart(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        switch (c) {
            case '<':
            case '>':
            case ':':
            case '"':
            case '/':
            case '\\':
            case '|':
            case '?':
            case '*':
                c = '_';
                break;
            default:
                break;
        }
    }
    return out;
}

std::string displayProjectName(std::string_view projectName, const ReportLabels& labels) {
    const std::string_view name = trimWhitespace(projectName);
    return name.empty() ? labels.unnamedProject : std::string(name);
}

// A blank interface id becomes "chain"; a non-blank one is used untrimmed. Project "Pump A" and id
// "IF/01" give "Pump A_IF_01_" followed by the suffix and ".pdf".
std::string chainReportFileName(const ChainReportData& data) {
    const ReportLabels& l = reportLabelsFor(data.locale);
    const std::string id =
        trimWhitespace(data.header.interfaceId).empty() ? "chain" : data.header.interfaceId;
    return sanitizeFileNamePart(displayProjectName(data.projectName, l)) + "_" + sanitizeFileNamePart(id) +
           "_" + l.chainPdfFilenameSuffix + ".pdf";
}

std::string buildChainReport(const ChainReportData& data, const ReportOptions& options) {
    // The cancel flag and the footer callback are set before the header is drawn, so every page,
    // including the first, gets its footer. finish returns the PDF as a string.
    std::unique_ptr<PdfDocument> doc = newReportDocument(options);
    doc->setCancelFlag(options.cancel);
    const ReportLabels& l = reportLabelsFor(data.locale);
    drawPageFooters(*doc, data.exportedAt);
    const std::string label = data.chainLabel.empty() ? l.unnamedChain : data.chainLabel;
    const double y = drawReportHeader(
        *doc, l.reportTitle, displayProjectName(data.projectName, l) + SEPARATOR + label, l, data.exportedAt);
    writeChainSections(*doc, data, y, options);
    return doc->finish();
}

}  // namespace zelkora::report
