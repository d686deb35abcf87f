// How the reports lay out what does not fit at first sight: figures and head labels that never
// break, a long project name beside the export time, texts too long for a cell or a page, a long
// chain's diagram, and a report stopped on request. Read back with pdftotext -bbox.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "core/model/drawn_tolerance.hpp"
#include "core/model/project_summary.hpp"
#include "pdf_reader.hpp"
#include "report/pdf_export_error.hpp"
#include "report/project_report.hpp"
#include "report_fixtures.hpp"

namespace zelkora {
namespace {

using testing::PdfFile;
using testing::PdfWord;

constexpr double MM = 72 / 25.4;               // points per millimetre
constexpr double RIGHT_EDGE = 192 * MM + 0.5;  // the content's right edge
constexpr double FOOTER_RULE = 284 * MM;       // nothing but the footer below it

// A chain whose figures are long: thousands with four decimals, and a long description.
ToleranceChain wideChain() {
    ToleranceChain chain = createChain("31", false);
    chain.header.calculatedInterface = "Bracket to frame clearance along the rail";
    chain.specification.lowerLimit = LimitValue(-12345.6789);
    chain.specification.upperLimit = LimitValue(25000.0);
    for (int i = 1; i <= 3; ++i) {
        ChainRow r = createBlankRow(i);
        r.nominalDim = 9876.5432 * i;
        r.dimTolerance = 0.125;
        r.direction = i == 2 ? -1 : 1;
        chain.chainRows.push_back(r);
    }
    return chain;
}

std::vector<PdfWord> wordsOnPage(const PdfFile& pdf, int page) {
    std::vector<PdfWord> out;
    for (const PdfWord& w : pdf.words())
        if (w.page == page) out.push_back(w);
    return out;
}

bool hasWord(const std::vector<PdfWord>& words, const std::string& text) {
    for (const PdfWord& w : words)
        if (w.text == text) return true;
    return false;
}

TEST(ReportLayout, SummaryFiguresAndHeadLabelsNeverBreak) {
    for (const std::string locale : {LOCALE_EN_US, LOCALE_ZH_CN}) {
        Project project = testing::rackProject();
        project.chains.push_back(std::make_shared<const ToleranceChain>(wideChain()));
        const auto data = report::collectProjectReportData(project, locale, testing::EXPORTED_AT);
        const PdfFile pdf(report::buildProjectReport(data));
        const std::vector<PdfWord> words = wordsOnPage(pdf, 1);
        // Every figure of the summary stands whole as one word.
        for (const ProjectSummaryRow& row : data.summaryRows)
            for (const ProjectSummaryColumn& column : projectSummaryColumns(locale)) {
                if (!column.monospace && column.key != "outcome") continue;
                const std::string value = projectSummaryCell(row, column.key);
                if (value.find(' ') == std::string::npos && !value.empty())
                    EXPECT_TRUE(hasWord(words, value)) << locale << " " << column.key << " " << value;
            }
        if (locale == LOCALE_EN_US)
            for (const char* head : {"Conclusion", "Tolerance", "Description", "Nominal", "Result"})
                EXPECT_TRUE(hasWord(words, head)) << head;
        for (const PdfWord& w : words) EXPECT_LE(w.xMax, RIGHT_EDGE) << w.text;
    }
}

TEST(ReportLayout, InputFiguresNeverBreak) {
    const PdfFile pdf(report::buildChainReport(testing::chainData(wideChain())));
    const auto words = pdf.words();
    for (const char* figure : {"9876.5432", "19753.0864", "29629.6296", "±0.1250"})
        EXPECT_TRUE(hasWord(words, figure)) << figure;
}

TEST(ReportLayout, ALongProjectNameKeepsClearOfTheExportTime) {
    const std::string name = [] {
        std::string n;
        for (int i = 0; i < 30; ++i) n += "Longprojectname" + std::to_string(i) + " ";
        return n;
    }();
    Project project = testing::rackProject();
    project.projectName = name;
    const std::vector<std::string> pdfs = {
        report::buildChainReport(testing::chainData(*project.chains[0], LOCALE_EN_US, name)),
        report::buildProjectReport(
            report::collectProjectReportData(project, LOCALE_EN_US, testing::EXPORTED_AT))};
    for (const std::string& bytes : pdfs) {
        const PdfFile pdf(bytes);
        const std::vector<PdfWord> words = wordsOnPage(pdf, 1);
        const PdfWord* exported = nullptr;
        for (const PdfWord& w : words)
            if (w.text.rfind("Exported", 0) == 0) exported = &w;
        ASSERT_NE(exported, nullptr);
        bool nameSeen = false;
        for (const PdfWord& w : words) {
            if (w.text.find("Longprojectname") == std::string::npos) continue;
            nameSeen = true;
            EXPECT_LE(w.xMax, RIGHT_EDGE) << w.text;
            const bool sameLine = w.yMin < exported->yMax && exported->yMin < w.yMax;
            if (sameLine) EXPECT_LT(w.xMax, exported->xMin) << w.text;
        }
        EXPECT_TRUE(nameSeen);
    }
}

TEST(ReportLayout, TextsTooLongAreCutAndKeptInTheirColumnAndPage) {
    ToleranceChain chain = createChain("5", true);
    ChainRow& row = chain.chainRows.edit(0);
    row.description = std::string(300000, 'W');  // one word far wider than its column
    chain.header.notes = [] {
        std::string n;
        for (int i = 0; i < 3000; ++i) n += "note" + std::to_string(i) + " ";
        return n;
    }();
    chain.header.calculatedInterface = std::string(5000, 'D');
    const PdfFile pdf(report::buildChainReport(testing::chainData(chain)));
    std::size_t printedW = 0;
    bool ellipsis = false;
    // The description is counted where the inputs show it; the contributions chart at the end
    // names the row again, elided to its own width.
    bool inChart = false;
    for (const PdfWord& w : pdf.words()) {
        EXPECT_LE(w.xMax, RIGHT_EDGE) << "page " << w.page << " " << w.text.substr(0, 20);
        const bool footer = w.yMin >= 283 * MM;
        EXPECT_TRUE(footer || w.yMax <= FOOTER_RULE) << "page " << w.page << " " << w.text.substr(0, 20);
        inChart = inChart || w.text == "Contributions";
        if (!inChart && w.text.find_first_not_of("W\u2026") == std::string::npos)
            printedW += w.text.find('W') == 0 ? w.text.size() : 0;
        ellipsis = ellipsis || w.text.find("\u2026") != std::string::npos;
    }
    EXPECT_GT(printedW, 1900u);
    EXPECT_LE(printedW, report::MAX_PRINTED_CHARS + 3);  // the ellipsis counts three bytes
    EXPECT_TRUE(ellipsis);
    EXPECT_LT(pdf.pages(), 12);
}

TEST(ReportLayout, ALongChainsDiagramKeepsItsTextReadableOverPages) {
    for (const int rows : {12, 40}) {
        ToleranceChain chain = createChain("8", false);
        for (int i = 1; i <= rows; ++i) {
            ChainRow r = createBlankRow(i);
            r.partCode = "Q" + std::to_string(i);
            r.nominalDim = 5 + i % 3;
            r.dimTolerance = 0.02;
            r.direction = i % 2 ? 1 : -1;
            chain.chainRows.push_back(r);
        }
        const PdfFile pdf(report::buildChainReport(testing::chainData(chain)));
        int labels = 0;
        const std::regex diagramLabel("Q[0-9]+=.*");
        for (const PdfWord& w : pdf.words()) {
            if (!std::regex_match(w.text, diagramLabel)) continue;
            ++labels;
            EXPECT_GE(w.yMax - w.yMin, 6.0) << rows << " rows: " << w.text;
            EXPECT_LE(w.yMax, FOOTER_RULE) << w.text;
        }
        EXPECT_GE(labels, rows) << rows;
    }
}

TEST(ReportLayout, AChainTooLongToDrawSaysSo) {
    ToleranceChain chain = createChain("8", false);
    for (std::size_t i = 1; i <= report::MAX_REPORT_DIAGRAM_ROWS + 1; ++i) {
        ChainRow r = createBlankRow(static_cast<int>(i));
        r.nominalDim = 1;
        r.dimTolerance = 0.01;
        chain.chainRows.push_back(r);
    }
    const auto data = testing::chainData(chain);
    EXPECT_FALSE(data.diagramSvg);
    const std::string text = PdfFile(report::buildChainReport(data)).text();
    EXPECT_TRUE(testing::contains(text, "4 Tolerance Chain Diagram")) << text;
    EXPECT_TRUE(testing::contains(text, "Not drawn: the chain has more than 200 rows."));
    // Nor the contributions chart: its bars, fitted to a page, would be thinner than a line.
    EXPECT_TRUE(testing::contains(text, "Contributions")) << text;
    std::size_t notes = 0;
    for (std::size_t at = text.find("Not drawn:"); at != std::string::npos;
         at = text.find("Not drawn:", at + 1))
        ++notes;
    EXPECT_EQ(notes, 2u) << text;
}

TEST(ReportLayout, ResultsGivePpmYieldDrawnFormsAndFitClasses) {
    auto parsed = parseProjectFile(testing::readBytes(std::string(ZELKORA_FIXTURES) + "/drawn.zelkora.json"));
    ASSERT_TRUE(parsed.project);
    ToleranceChain chain = *parsed.project->chains[0];
    ChainRow shaft = createBlankRow(static_cast<int>(chain.chainRows.size()) + 1);
    shaft.partCode = "Z";
    shaft.nominalDim = 14;
    const auto patch = toleranceEdit(shaft, RowPart::Linear, parseToleranceText("+0/-0.12"));
    ASSERT_TRUE(std::holds_alternative<ChainRowPatch>(patch));
    applyPatch(shaft, std::get<ChainRowPatch>(patch));
    chain.chainRows.push_back(shaft);
    for (const std::string locale : {LOCALE_EN_US, LOCALE_ZH_CN}) {
        const auto data = testing::chainData(chain, locale);
        const PdfFile pdf(report::buildChainReport(data));
        const std::string text = pdf.text();
        const bool en = locale == LOCALE_EN_US;
        for (const char* label :
             {en ? "ppm below LSL" : "低于下限 ppm", en ? "ppm out of spec" : "超差合计 ppm",
              en ? "Predicted yield (%)" : "预测良率 (%)"})
            EXPECT_TRUE(testing::contains(text, label)) << label << "\n" << text;
        std::string flat;
        for (const PdfWord& w : pdf.words()) flat += w.text + " ";
        EXPECT_TRUE(testing::contains(flat, "14 +0/\u22120.12")) << flat;
        EXPECT_TRUE(testing::contains(flat, "\u00d825 H7/g6")) << flat;
    }
}

TEST(ReportLayout, AReportStopsWhenCancelled) {
    std::atomic<bool> cancel{true};
    report::ReportOptions options;
    options.cancel = &cancel;
    EXPECT_THROW(report::buildChainReport(testing::rackChain(0), options), report::ReportCancelled);
    EXPECT_THROW(
        report::buildProjectReport(testing::rackProject(), LOCALE_EN_US, testing::EXPORTED_AT, options),
        report::ReportCancelled);
    cancel = false;
    EXPECT_EQ(report::buildChainReport(testing::rackChain(0), options).rfind("%PDF-", 0), 0u);
}

}  // namespace
}  // namespace zelkora
