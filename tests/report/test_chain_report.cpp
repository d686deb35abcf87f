// The chain report read back with poppler: page, font, texts, positions and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

#include "pdf_reader.hpp"
#include "report/chain_report.hpp"
#include "report/pdf_export_error.hpp"
#include "report/report_images.hpp"
#include "report_fixtures.hpp"

namespace zelkora {
namespace {

using report::buildChainReport;
using testing::PdfFile;
using testing::PdfWord;

std::optional<PdfWord> findWord(const std::vector<PdfWord>& words, const std::string& prefix, int page = 0) {
    for (const PdfWord& w : words)
        if (w.text.rfind(prefix, 0) == 0 && (page == 0 || w.page == page)) return w;
    return std::nullopt;
}

TEST(ChainReport, ExampleChainIsA4WithTheEmbeddedFontAndEveryText) {
    const PdfFile pdf(buildChainReport(testing::rackChain(0)));
    EXPECT_TRUE(testing::contains(pdf.info(), "595.276 x 841.89 pts (A4)")) << pdf.info();

    // Every font is the Noto Sans SC subset, embedded, with its Unicode map: text can be searched.
    const std::string fonts = pdf.fonts();
    int fontLines = 0;
    std::istringstream lines(fonts);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("name", 0) == 0 || line.rfind("---", 0) == 0) continue;
        ++fontLines;
        EXPECT_TRUE(testing::contains(line, "+NotoSansSC-Regular")) << line;
        EXPECT_TRUE(testing::contains(line, "yes yes yes")) << line;
        EXPECT_EQ(line.find("Type 3"), std::string::npos) << line;
    }
    EXPECT_GE(fontLines, 1) << fonts;

    const std::string text = pdf.text();
    for (const char* expected : {"Tolerance Analysis Report",
                                 "Project：Rack · ID 1 - Cover to base gap",
                                 "Exported：12/16/2026, 1:09:45 PM",
                                 "1 Tolerance Chain Information",
                                 "ID：1",
                                 "Drawing No.：RK-100",
                                 "Owner：A. Lee",
                                 "Date：2026-12-01",
                                 "2 Specification & Targets",
                                 "Target Mode：Limits",
                                 "LSL：-1.0000",
                                 "Target Cpk：1.50",
                                 "3 Chain Inputs",
                                 "Part A to base B edge",
                                 "8.0000",
                                 "±0.2000",
                                 "-1",
                                 "Hole/Shaft",
                                 "Float align",
                                 "Hole D",
                                 "Shaft d",
                                 "1.33",
                                 "4 Tolerance Chain Diagram",
                                 "5 Analysis Results",
                                 "Conclusion：OK",
                                 "Spec：-1.0000 ~ 1.0000",
                                 "Nominal Result",
                                 "-0.3000",
                                 "Worst-case Tolerance",
                                 "±0.3000",
                                 "RSS Statistical Tolerance",
                                 "±0.1343",
                                 "Process Capability",
                                 "2.48",
                                 "1.74",
                                 "Tolerance Range vs Target"})
        EXPECT_TRUE(testing::contains(text, expected)) << expected << "\n" << text;

    // The pictures are vector drawings (no image), and their texts are text.
    EXPECT_EQ(pdf.imageCount(), 0);
    EXPECT_TRUE(testing::contains(text, "USL 1"));
    EXPECT_TRUE(testing::contains(text, "A=8"));

    // The footer on every page, the same in both languages.
    ASSERT_GE(pdf.pages(), 2);
    for (int p = 1; p <= pdf.pages(); ++p) {
        const std::string page = pdf.text(p);
        EXPECT_TRUE(testing::contains(page, "澜汐 · Zelkora Chain")) << p;
        EXPECT_TRUE(testing::contains(page, testing::EXPORTED_AT)) << p;
    }
}

TEST(ChainReport, LabelsFollowTheLocale) {
    struct Case {
        const char* locale;
        std::vector<const char*> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"zh-CN",
              {"公差分析报告", "项目：Rack · 编号 1", "导出：", "1 公差链项目信息", "结论：OK", "孔轴公差",
               "中心对齐", "孔 D", "轴 d", "澜汐 · Zelkora Chain"}},
             {"zh", {"公差分析报告", "规格：-1.0000 ~ 1.0000", "3 尺寸链输入"}},
             {"de-DE", {"Tolerance Analysis Report", "Conclusion：OK", "Hole/Shaft"}},
         }) {
        const PdfFile pdf(buildChainReport(testing::rackChain(0, c.locale)));
        const std::string text = pdf.text();
        for (const char* e : c.expected) EXPECT_TRUE(testing::contains(text, e)) << c.locale << ": " << e;
    }
    EXPECT_EQ(report::reportLabelsFor("zh").conclusion, "结论");
    EXPECT_EQ(report::reportLabelsFor("fr").conclusion, "Conclusion");
}

TEST(ChainReport, ChainWithoutRowsHasNoDiagramAndAnAnalysisSectionFour) {
    ToleranceChain empty = createChain("5", false);
    const PdfFile pdf(buildChainReport(testing::chainData(empty)));
    const std::string text = pdf.text();
    // "No dimension rows" in the narrow Cp column, broken between letters.
    EXPECT_TRUE(testing::contains(text, "— — — — — — — No"));
    EXPECT_TRUE(testing::contains(text, "dim"));
    EXPECT_TRUE(testing::contains(text, "4 Analysis Results"));
    EXPECT_TRUE(testing::contains(text, "Tolerance Range vs Target"));
    EXPECT_EQ(text.find("Tolerance Chain Diagram"), std::string::npos);
    EXPECT_EQ(text.find("5 Analysis"), std::string::npos);
}

// The line of the layout text that holds needle (blanks ignored).
std::string lineWith(const std::string& text, const std::string& needle) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (testing::contains(line, needle)) return line;
    return {};
}

TEST(ChainReport, LimitsAndGasketGrids) {
    const std::string limits = PdfFile(buildChainReport(testing::rackChain(0))).text();
    const std::string modeLine = lineWith(limits, "Target Mode：Limits");
    EXPECT_EQ(modeLine.find("LSL"), std::string::npos) << modeLine;  // the target mode stands alone
    const std::string limitLine = lineWith(limits, "LSL：");
    EXPECT_TRUE(testing::contains(limitLine, "USL：1.0000")) << limitLine;
    EXPECT_TRUE(testing::contains(limitLine, "Target Cpk：1.50")) << limitLine;

    // Eight pairs in two lines of four, and six lines in the outcome table.
    const std::string gasket = PdfFile(buildChainReport(testing::rackChain(1, "zh-CN"))).text();
    const std::string first = lineWith(gasket, "目标模式：垫片压缩率");
    for (const char* e : {"垫片名义厚度：5.0000", "垫片公差 (±)：±0.2000", "最小压缩 %：20.00"})
        EXPECT_TRUE(testing::contains(first, e)) << e << " in " << first;
    const std::string second = lineWith(gasket, "最大压缩 %：80.00");
    for (const char* e : {"规格下限：0.9600", "规格上限：4.1600", "目标 Cpk：1.33"})
        EXPECT_TRUE(testing::contains(second, e)) << e << " in " << second;
    for (const char* e : {"压缩 % (最小)", "34.00", "压缩 % (中位)", "40.00", "压缩 % (最大)", "46.00"})
        EXPECT_TRUE(testing::contains(gasket, e)) << e;
    EXPECT_TRUE(lineWith(gasket, "压缩 % (最大)").find("Cp") == std::string::npos);  // right cells empty
}

TEST(ChainReport, NotesFollowTheGridWithoutTheGap) {
    ToleranceChain chain = createChain("3", true);
    const auto headingGap = [](const ToleranceChain& c) {
        const auto words = PdfFile(buildChainReport(testing::chainData(c))).words();
        const auto owner = findWord(words, "Owner：");
        const auto next = findWord(words, c.header.notes.empty() ? "Specification" : "Notes：");
        EXPECT_TRUE(owner && next);
        return owner && next ? next->yMax - owner->yMax : 0.0;
    };
    const double withoutNotes = headingGap(chain);
    chain.header.notes = "  Checked against the first article.  ";
    const double withNotes = headingGap(chain);
    // The heading sits 6 mm further down than the notes would: the grid's gap.
    EXPECT_NEAR(withoutNotes - withNotes, 6 * 72 / 25.4, 1.5);
    const std::string text = PdfFile(buildChainReport(testing::chainData(chain))).text();
    EXPECT_TRUE(testing::contains(text, "Notes：Checked against the first article."));
}

TEST(ChainReport, NotOkIsRedInTheConclusionAndTheCpk) {
    struct Case {
        int chain;
        const char* cpk;
        bool red;
    };
    for (const Case& c : {Case{2, "-0.77", true}, Case{0, "1.74", false}}) {
        const PdfFile pdf(buildChainReport(testing::rackChain(c.chain)));
        const auto words = pdf.words();
        const auto conclusion = findWord(words, "Conclusion：");
        ASSERT_TRUE(conclusion);
        const int redVerdict = pdf.pixelsNear(conclusion->page, conclusion->xMin, conclusion->yMin,
                                              conclusion->xMax - conclusion->xMin,
                                              conclusion->yMax - conclusion->yMin, 220, 38, 38);
        const auto cpk = findWord(words, c.cpk, conclusion->page);
        ASSERT_TRUE(cpk) << c.cpk;
        const int redCpk = pdf.pixelsNear(cpk->page, cpk->xMin, cpk->yMin, cpk->xMax - cpk->xMin,
                                          cpk->yMax - cpk->yMin, 220, 38, 38);
        EXPECT_EQ(redVerdict > 20, c.red) << redVerdict;
        EXPECT_EQ(redCpk > 10, c.red) << redCpk;
        EXPECT_TRUE(testing::contains(pdf.text(), c.red ? "Conclusion：NOK" : "Conclusion：OK"));
    }
}

TEST(ChainReport, FitRowsListTheirPartsInTheRowsOrder) {
    const std::string text = PdfFile(buildChainReport(testing::rackChain(2))).text();
    EXPECT_LT(text.find("Hole H3"), text.find("Shaft S3"));  // hole first
    EXPECT_LT(text.find("Shaft S8"), text.find("Hole H8"));  // shaft first
    EXPECT_TRUE(testing::contains(text, "Left align"));
    EXPECT_TRUE(testing::contains(text, "Right align"));
}

TEST(ChainReport, DrawnTolerancesStandBesideTheirSymmetricForm) {
    auto parsed = parseProjectFile(testing::readBytes(std::string(ZELKORA_FIXTURES) + "/drawn.zelkora.json"));
    ASSERT_TRUE(parsed.project);
    const PdfFile pdf(buildChainReport(testing::chainData(*parsed.project->chains[0])));
    // The words in the order they were drawn, so a wrapped cell reads as one text.
    std::string flat;
    for (const PdfWord& w : pdf.words()) flat += w.text;
    for (const char* expected : {"40.0250±0.075040+0.10/\u22120.05", "25.0105±0.010525H7+0.021/01.00",
                                 "25g6\u22120.007/\u22120.0201.00"})
        EXPECT_TRUE(testing::contains(flat, expected)) << expected << "\n" << flat;
}

TEST(ChainReport, LongTableRepeatsItsHeadOnEveryPage) {
    ToleranceChain chain = createChain("9", false);
    for (int i = 1; i <= 70; ++i) {
        ChainRow r = createBlankRow(i);
        r.partCode = "P" + std::to_string(i);
        r.nominalDim = i;
        r.dimTolerance = 0.01;
        chain.chainRows.push_back(r);
    }
    const PdfFile pdf(buildChainReport(testing::chainData(chain)));
    ASSERT_GE(pdf.pages(), 3);
    int pagesWithTable = 0;
    for (int p = 1; p <= pdf.pages(); ++p) {
        const std::string page = pdf.text(p);
        if (page.find("P3") == std::string::npos && page.find("P40") == std::string::npos &&
            page.find("P70") == std::string::npos)
            continue;
        // The contributions chart names the parts again, without the table's head.
        if (testing::contains(page, "Contributions") && !testing::contains(page, "Nominal")) continue;
        ++pagesWithTable;
        EXPECT_TRUE(testing::contains(page, "Nominal")) << "page " << p;
    }
    EXPECT_GE(pagesWithTable, 2);
    const std::string text = pdf.text();
    for (int i : {1, 35, 70}) EXPECT_TRUE(testing::contains(text, "P" + std::to_string(i) + " ")) << i;
    // Every line stays above the footer.
    for (const PdfWord& w : pdf.words())
        if (w.text.size() > 1 && w.text[0] == 'P' && std::isdigit(static_cast<unsigned char>(w.text[1])))
            EXPECT_LT(w.yMax, 284 * 72 / 25.4) << w.text;
}

TEST(ChainReport, PictureOutsideTheDirectDrawingIsRasterisedAndABrokenOneFails) {
    auto data = testing::rackChain(0);
    // No namespace and an element the direct drawing does not take: librsvg draws it at scale 4.
    data.diagramSvg =
        R"(<svg viewBox="0 0 100 50"><ellipse cx="50" cy="25" rx="40" ry="20" fill="#f00"/></svg>)";
    const PdfFile pdf(buildChainReport(data));
    EXPECT_EQ(pdf.imageCount(), 1);
    const std::string list = testing::commandOutput("pdfimages -list '" + pdf.path() + "'");
    EXPECT_TRUE(testing::contains(list, " 400   200 ")) << list;

    data.diagramSvg = "<svg><g></svg";
    try {
        buildChainReport(data);
        ADD_FAILURE() << "no error";
    } catch (const report::PdfExportError& e) {
        EXPECT_EQ(e.failure(), report::PdfExportFailure::PictureRender);
    }
}

// The failure travels as its code; the text is the asking locale's.
TEST(ChainReport, DamagedFontFailsWithTheFontMessageInEitherLanguage) {
    const std::string zeros(4096, '\0');
    for (const std::string& bytes : {std::string("short"), zeros}) {
        report::ReportOptions options;
        options.fontData = bytes;
        try {
            buildChainReport(testing::rackChain(0), options);
            ADD_FAILURE() << "no error";
        } catch (const report::PdfExportError& e) {
            EXPECT_EQ(e.failure(), report::PdfExportFailure::FontLoad);
            EXPECT_EQ(report::pdfExportMessage(e, LOCALE_EN_US), "The report font could not be loaded.");
            EXPECT_EQ(report::pdfExportMessage(e, LOCALE_ZH_CN), "无法加载 PDF 中文字体");
            EXPECT_EQ(report::pdfExportMessage(e, "zh"), "无法加载 PDF 中文字体");
            EXPECT_FALSE(e.cause().empty());
        }
    }
}

TEST(ChainReport, PicturesFitTheImageBox) {
    struct Case {
        double w, h, printedW, printedH;
    };
    for (const Case& c : {Case{320, 168, 171.43, 90}, Case{520, 88 + 28 * 6, 174, 85.66},
                          Case{520, 88 + 28 * 7, 164.79, 90}, Case{800, 200, 174, 43.5}}) {
        const auto fitted = report::fitImage(c.w * 4, c.h * 4);
        EXPECT_NEAR(fitted.width, c.printedW, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(fitted.height, c.printedH, 0.01) << c.w << "x" << c.h;
    }
    // A figure's size: its view box first, else its width and height, else 800 × 200.
    struct SizeCase {
        const char* svg;
        double width, height;
    };
    for (const SizeCase& c : {SizeCase{"<svg viewBox=\"0 0 520 172\" width=\"1\" height=\"1\"/>", 520, 172},
                              SizeCase{"<svg width=\"30\" height=\"20px\"/>", 30, 20},
                              SizeCase{"<svg viewBox=\"0 0 -1 5\"/>", 800, 200}}) {
        const auto image = report::ReportImage::fromSvg(c.svg, 1);
        EXPECT_EQ(image->figureSize().width, c.width) << c.svg;
        EXPECT_EQ(image->figureSize().height, c.height) << c.svg;
        EXPECT_EQ(image->pixelWidth(), c.width) << c.svg;
    }
}

TEST(ChainReport, FileNames) {
    struct Case {
        const char* project;
        const char* id;
        const char* locale;
        const char* expected;
    };
    for (const Case& c :
         {Case{"Rack: A/B", "3", "en-US", "Rack_ A_B_3_chain-report.pdf"},
          Case{"  ", "", "en-US", "Untitled Project_chain_chain-report.pdf"},
          Case{"", "7", "zh-CN", "未命名项目_7_尺寸链.pdf"},
          Case{"<a>b:\"c/d\\e|f?g*", "x/y", "en-US", "_a_b__c_d_e_f_g__x_y_chain-report.pdf"}}) {
        report::ChainReportData d;
        d.projectName = c.project;
        d.header.interfaceId = c.id;
        d.locale = c.locale;
        EXPECT_EQ(report::chainReportFileName(d), c.expected);
    }
}

TEST(ChainReport, ExportTimeAsThePlatformWritesIt) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-12-16 13:09:45 UTC, and 2026-01-05 00:03:07 UTC.
    const std::time_t afternoon = 1797426585, midnight = 1767571387;
    EXPECT_EQ(report::formatExportedAt("en-US", afternoon), "12/16/2026, 1:09:45 PM");
    EXPECT_EQ(report::formatExportedAt("zh-CN", afternoon), "2026/12/16 13:09:45");
    EXPECT_EQ(report::formatExportedAt("en-US", midnight), "1/5/2026, 12:03:07 AM");
    EXPECT_EQ(report::formatExportedAt("zh", midnight), "2026/1/5 00:03:07");
}

}  // namespace
}  // namespace zelkora
