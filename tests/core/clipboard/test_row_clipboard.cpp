/*
 * These tests cover reading clipboard text into chain rows and writing rows back out. The text may
 * be tab, semicolon or comma separated, with or without a head line in English or Chinese, and may
 * use decimal commas, ± signs, drawn deviations, tolerance classes and distribution cells.
 * parseClipboardRows returns the rows, the cells it could not read as (line, column) pairs,
 * unknown head cells, and flags for text over the row or byte limit. formatClipboardRows is
 * checked by pasting its output back in both languages. Shown reduces a row to the cells its type
 * displays, so the comparisons ignore values in hidden cells.
 */
#include <gtest/gtest.h>

#include "core/clipboard/row_clipboard.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/chain_edit.hpp"
#include "core/model/chain_factory.hpp"
#include "core/model/drawn_tolerance.hpp"

namespace zelkora {
namespace {

using C = ClipboardColumn;

// What a pasted row shows in the table, for comparing.
struct Shown {
    ItemType type;
    OptNum no;
    std::string part, description;
    double direction;
    OptNum nominal, tolerance, cp, holeNominal, shaftNominal;
    std::string shaftPart;
    // The defaulted equality compares every field, so EXPECT_EQ on vectors of Shown also names
    // which row differs.
    friend bool operator==(const Shown&, const Shown&) = default;
};

// The cells a row's type shows.
Shown shown(const ChainRow& r) {
    // A linear row keeps its nominal, tolerance and Cp and blanks the fit cells. Any other type
    // blanks those and keeps the hole and shaft nominals and the shaft's part code, so a value in
    // a hidden cell cannot fail a comparison.
    if (r.itemType == ItemType::Linear)
        return {r.itemType, r.no, r.partCode, r.description, r.direction, r.nominalDim, r.dimTolerance, r.cp,
                {},         {},   ""};
    return {r.itemType, r.no, r.partCode,    r.description,  r.direction,    {},
            {},         {},   r.holeNominal, r.shaftNominal, r.shaftPartCode};
}

// Clipboards as spreadsheets and editors put them there.
TEST(RowClipboard, ReadsWhatSpreadsheetsPutOnTheClipboard) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Shown> rows;
        std::vector<PasteProblem> problems;
    };
    const auto L = ItemType::Linear;
    const auto SH = ItemType::ShaftHole;
    const std::vector<Case> cases = {
        {"Excel TSV: quoted cells with a tab, quotes and a line break, CRLF lines",
         "No.\tPart\tDescription\tNominal\tTolerance\r\n"
         "1\tA\t\"Cover, \"\"top\"\"\r\nplate\"\t8\t0.2\r\n"
         "2\tB\t\"tab\there\"\t-8.3\t0.05\r\n",
         {{L, 1, "A", "Cover, \"top\"\nplate", 1, 8, 0.2, {}, {}, {}, ""},
          {L, 2, "B", "tab\there", 1, -8.3, 0.05, {}, {}, {}, ""}},
         {}},
        {"CSV with semicolons, decimal commas, ± and a leading +",
         "Part;Direction;Nominal;Tolerance;Cp\n"
         "A;+1;+8,3;±0,05;1,33\n"
         "B;-;0,125;+/-0.01;\n",
         {{L, {}, "A", "", 1, 8.3, 0.05, 1.33, {}, {}, ""},
          {L, {}, "B", "", -1, 0.125, 0.01, {}, {}, {}, ""}},
         {}},
        {"comma CSV with a quoted decimal comma",
         "Part,Nominal,Tolerance\nA,\"8,3\",0.1\n",
         {{L, {}, "A", "", 1, 8.3, 0.1, {}, {}, {}, ""}},
         {}},
        {"Chinese head line, blank lines and a row of empty cells skipped",
         "\n序号\t类型\t零件\t描述\t方向\t名义尺寸\t公差\n\n1\t线性\t甲\t盖板\t-1\t12\t0.1\n\t\t\t\n"
         "2\t孔轴\t孔A\t\t1\t\t\t\n",
         {{L, 1, "甲", "盖板", -1, 12, 0.1, {}, {}, {}, ""}, {SH, 2, "孔A", "", 1, {}, {}, {}, {}, {}, ""}},
         {}},
        {"no head line: the copied order; hole and shaft cells make a hole/shaft row",
         "3\t\tH\tbore\t1\t\t\t\t20\t0.021\t\tS\tpin\t19.98\n",
         {{SH, 3, "H", "bore", 1, {}, {}, {}, 20, 19.98, "S"}},
         {}},
        {"bad numbers, an ambiguous comma, an unknown type: left empty and named by line",
         "Type\tPart\tNominal\tTolerance\tDirection\n"
         "Linear\tA\t8.x\t1,250\tup\n"
         "Gear\tB\t5\t-0.1\t1\n",
         {{L, {}, "A", "", 1, {}, {}, {}, {}, {}, ""}, {L, {}, "B", "", 1, 5, 0.1, {}, {}, {}, ""}},
         {{2, C::Direction}, {2, C::Nominal}, {2, C::Tolerance}, {3, C::Type}}},
    };
    for (const Case& c : cases) {
        // The case name is attached to any failure inside the loop, naming which clipboard broke.
        SCOPED_TRACE(c.name);
        const PastedRows pasted = parseClipboardRows(c.text);
        std::vector<Shown> rows;
        for (const ChainRow& r : pasted.rows) rows.push_back(shown(r));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(pasted.problems, c.problems);
        EXPECT_FALSE(pasted.tooManyRows);
    }
}

// Cells as the user would type them in the table: drawn deviations, tolerance classes, the
// alignment menu's words in either language; a fit without an alignment is centred as in the table.
TEST(RowClipboard, ReadsCellsAsTheTableReadsTyping) {
    const PastedRows pasted = parseClipboardRows(
        "Type\tPart\tNominal\tTolerance\tHole Nominal\tHole Tolerance\tShaft Nominal\tShaft Tolerance\t"
        "Alignment\n"
        "Linear\tA\t8\t+0.1/-0.05\t\t\t\t\t\n"
        "Linear\tB\t25\th7\t\t\t\t\t\n"
        "Hole/Shaft\tC\t\t\t20\tH7\t20\t\u22120.007 \u22120.020\tFloat align\n"
        "孔轴\tD\t\t\t10\t0.02\t9.9\t0.02\t中心对齐\n"
        "孔轴\tE\t\t\t10\t0.02\t9.9\t0.02\t左边对齐\n"
        "Hole/Shaft\tF\t\t\t10\t0.02\t9.9\t0.02\t\n"
        "Linear\tG\t8\t0.1 mm\t\t\t\t\t\n");
    EXPECT_EQ(pasted.problems, (std::vector<PasteProblem>{{8, C::Tolerance}}));
    ASSERT_EQ(pasted.rows.size(), 7u);
    const ChainRow& a = pasted.rows[0];
    ASSERT_TRUE(a.drawn);
    EXPECT_EQ(a.drawn->nominal, 8);
    EXPECT_EQ(a.drawn->upperDeviation, 0.1);
    EXPECT_EQ(a.drawn->lowerDeviation, -0.05);
    // Drawn 8 +0.1/−0.05 spans 7.95 to 8.1. The row stores the midpoint (7.95 + 8.1) / 2 = 8.025
    // and half the span, 0.075.
    EXPECT_DOUBLE_EQ(*a.nominalDim, 8.025);
    EXPECT_DOUBLE_EQ(*a.dimTolerance, 0.075);
    // 25 h7: 0 / −0.021 (ISO 286).
    ASSERT_TRUE(pasted.rows[1].drawn);
    EXPECT_EQ(pasted.rows[1].drawn->toleranceClass, "h7");
    EXPECT_DOUBLE_EQ(pasted.rows[1].drawn->lowerDeviation, -0.021);
    const ChainRow& c = pasted.rows[2];
    // The shaft's deviations are written with Unicode minus signs and a space between them, yet
    // are still read as a drawn shaft.
    ASSERT_TRUE(c.holeDrawn && c.shaftDrawn);
    EXPECT_EQ(c.holeDrawn->toleranceClass, "H7");
    EXPECT_DOUBLE_EQ(c.holeDrawn->upperDeviation, 0.021);
    EXPECT_DOUBLE_EQ(c.shaftDrawn->lowerDeviation, -0.020);
    // The English "Float align" is read as the centred alignment, as are the Chinese words on the
    // next row.
    EXPECT_EQ(c.shaftHoleAlign, ShaftHoleAlign::Center);
    EXPECT_EQ(pasted.rows[3].shaftHoleAlign, ShaftHoleAlign::Center);
    EXPECT_EQ(pasted.rows[4].shaftHoleAlign, ShaftHoleAlign::Left);
    // An empty alignment cell gives the same alignment a new fit row gets in the table.
    EXPECT_EQ(pasted.rows[5].shaftHoleAlign, NEW_FIT_ALIGN);
    EXPECT_EQ(pasted.rows[6].dimTolerance, std::nullopt);
}

TEST(RowClipboard, UnknownHeadCellsAreIgnoredAndReported) {
    // The unknown "Weight" column is skipped, so the row still takes its nominal 4 from the third
    // cell, and that head cell is listed in unknownColumnsOnLine.
    const PastedRows pasted = parseClipboardRows("Part\tWeight\tNominal\nA\t3 kg\t4\n");
    ASSERT_EQ(pasted.rows.size(), 1u);
    EXPECT_EQ(pasted.rows[0].nominalDim, 4);
    EXPECT_EQ(pasted.unknownColumnsOnLine, std::vector<int>{1});
}

TEST(RowClipboard, TooManyRowsOrTooMuchTextReadNothing) {
    // The limit itself is taken, blank lines and the head line not counted.
    std::string text = "Part\n\n";
    // Each row is followed by a blank line, and neither the blanks nor the head line count toward
    // the limit, so exactly MAX_PASTED_ROWS rows are taken.
    for (std::size_t i = 0; i < MAX_PASTED_ROWS; ++i) text += "A\n\n";
    PastedRows pasted = parseClipboardRows(text);
    EXPECT_FALSE(pasted.tooManyRows);
    EXPECT_EQ(pasted.rows.size(), MAX_PASTED_ROWS);

    // One more row crosses the limit, and then no rows at all are returned, not the first
    // MAX_PASTED_ROWS.
    text += "A\n";
    pasted = parseClipboardRows(text);
    EXPECT_TRUE(pasted.tooManyRows);
    EXPECT_TRUE(pasted.rows.empty());

    // One long row of text beyond the byte limit.
    pasted = parseClipboardRows("A\t" + std::string(MAX_PASTED_BYTES, 'x'));
    EXPECT_TRUE(pasted.tooLarge);
    EXPECT_TRUE(pasted.rows.empty());
}

// The copied text has a head line in the language shown, and pastes back to the same rows.
TEST(RowClipboard, CopyThenPasteGivesTheSameRows) {
    std::vector<ChainRow> rows = createSeedRows(LOCALE_EN_US);
    // A line break, quotes and a tab in one cell force the writer to quote and escape the cell.
    rows[0].description = "two\nlines, \"quoted\"\tand a tab";
    // A nominal of 1e-7 must survive formatting and parsing unchanged, and the empty Cp must stay
    // empty.
    rows[1].nominalDim = 1e-7;
    rows[1].cp.reset();
    // Drawn parts: deviations on the linear row, a class on the hole.
    applyPatch(rows[0], std::get<ChainRowPatch>(
                            toleranceEdit(rows[0], RowPart::Linear, parseToleranceText("+0.1/-0.05"))));
    applyPatch(rows[2],
               std::get<ChainRowPatch>(toleranceEdit(rows[2], RowPart::Hole, parseToleranceText("3 H8"))));
    ASSERT_TRUE(rows[0].drawn && rows[2].holeDrawn);
    // Distributions: a shifted uniform linear part, a measured hole and a triangular shaft.
    rows[1].distribution = {DistributionKind::Uniform, -0.25, nullptr};
    auto values = std::make_shared<std::vector<double>>();
    for (int i = 0; i < 12; ++i) values->push_back(25.0 + 0.001 * i);
    rows[2].holeDistribution = {DistributionKind::Measured, 0, values};
    rows[2].shaftDistribution = {DistributionKind::Triangular, 0.5, nullptr};
    for (const char* locale : {LOCALE_EN_US, LOCALE_ZH_CN}) {
        SCOPED_TRACE(locale);
        const std::string text = formatClipboardRows(rows, locale);
        // The first head cell, up to the first tab, is in the chosen language, and the pasted text
        // still reads back without problems.
        EXPECT_EQ(text.substr(0, text.find('\t')), isChineseLocale(locale) ? "序号" : "No.");
        const PastedRows pasted = parseClipboardRows(text);
        EXPECT_TRUE(pasted.problems.empty());
        ASSERT_EQ(pasted.rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(shown(pasted.rows[i]), shown(rows[i])) << i;
            EXPECT_EQ(pasted.rows[i].shaftHoleAlign, rows[i].shaftHoleAlign);
            EXPECT_EQ(pasted.rows[i].shaftHoleOrder, rows[i].shaftHoleOrder);
            EXPECT_EQ(pasted.rows[i].shaftTolerance, rows[i].shaftTolerance);
            EXPECT_EQ(pasted.rows[i].drawn, rows[i].drawn);
            EXPECT_EQ(pasted.rows[i].holeDrawn, rows[i].holeDrawn);
            EXPECT_EQ(pasted.rows[i].distribution, rows[i].distribution) << i;
            EXPECT_EQ(pasted.rows[i].holeDistribution, rows[i].holeDistribution) << i;
            EXPECT_EQ(pasted.rows[i].shaftDistribution, rows[i].shaftDistribution) << i;
        }
    }
}

// A distribution cell that cannot be taken leaves the part the default normal and is told; the
// menu's words for a kind are read in either language.
TEST(RowClipboard, DistributionCellsAreCheckedAsTheFileChecksThem) {
    const std::string text =
        "Nominal\tTolerance\tDistribution\tMean Shift\tMeasurements\n"
        "10\t0.1\tbogus\t2\t1 2 3\n"
        "10\t0.1\tmeasured\t\t\n"
        "10\t0.1\t" +
        translate(LOCALE_ZH_CN, "distribution.kind.truncatedNormal") + "\t-0.5\t\n";
    const PastedRows pasted = parseClipboardRows(text);
    ASSERT_EQ(pasted.rows.size(), 3u);
    EXPECT_EQ(pasted.problems,
              (std::vector<PasteProblem>{{2, C::Distribution}, {2, C::MeanShift}, {2, C::Measurements}}));
    EXPECT_TRUE(pasted.rows[0].distribution.isDefault());
    // The measured kind without its values falls back to the default normal, even though no
    // problem is recorded for the row.
    EXPECT_TRUE(pasted.rows[1].distribution.isDefault());  // measured, but without its values
    EXPECT_EQ(pasted.rows[2].distribution.kind, DistributionKind::TruncatedNormal);
    EXPECT_EQ(pasted.rows[2].distribution.meanShift, -0.5);
}

}  // namespace
}  // namespace zelkora
