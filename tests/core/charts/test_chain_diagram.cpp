#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixtures.hpp"
#include "core/charts/chain_diagram_model.hpp"
#include "core/charts/chain_diagram_svg.hpp"
#include "core/charts/diagram_layout.hpp"
#include "core/charts/svg_text.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/chain_factory.hpp"

namespace zelkora {
namespace {

using charttest::fitRow;
using charttest::limits;
using charttest::linearRow;

std::string diagramOf(const std::vector<ChainRow>& rows, const Specification& spec,
                      std::string_view locale = LOCALE_EN_US) {
    const std::optional<std::string> svg =
        renderChainDiagramSvg(rows, spec, analyzeChain(spec, rows), locale);
    return svg.value_or("");
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ChainDiagramSvg, PinnedTexts) {
    struct Case {
        const char* name;
        std::vector<ChainRow> rows;
        Specification spec;
    };
    const std::vector<Case> cases = {
        {"diagram_seed", createSeedRows(LOCALE_EN_US), defaultSpecification()},
        {"diagram_center_fit",
         {fitRow(1, 10.0, 9.8, ShaftHoleAlign::Center, ShaftHoleOrder::HoleFirst, "P7")},
         defaultSpecification()},
        {"diagram_plus10_plus5_minus3",
         {linearRow(1, 10.0, 0.1), linearRow(2, 5.0, 0.1), linearRow(3, 3.0, 0.1, -1)},
         defaultSpecification()},
        {"diagram_fit_then_linear",
         {fitRow(1, 10.0, 9.8, ShaftHoleAlign::Right, ShaftHoleOrder::HoleFirst, "H1"),
          linearRow(2, 5.0, 0.1)},
         defaultSpecification()},
        // Limits 0.1 apart: their labels are moved apart instead of printed over each other.
        {"diagram_close_limits", {linearRow(1, 10.0, 0.02), linearRow(2, 9.15, 0.02, -1)}, limits(0.8, 0.9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = diagramOf(c.rows, c.spec);
        ASSERT_FALSE(svg.empty());
        charttest::expectGolden(c.name, svg);
    }
}

TEST(ChainDiagramModel, WhichRowsAreDrawn) {
    ChainRow blank = linearRow(1, std::nullopt, 0.1);
    ChainRow described = linearRow(2, std::nullopt, std::nullopt);
    described.description = "spacer";
    ChainRow coded = linearRow(3, std::nullopt, std::nullopt, 1, "K");
    ChainRow halfFit = fitRow(4, 10.0, std::nullopt, ShaftHoleAlign::Left);
    ChainRow namedHalfFit =
        fitRow(5, std::nullopt, 9.0, ShaftHoleAlign::Left, ShaftHoleOrder::HoleFirst, "F");
    ChainRow fullFit = fitRow(6, 10.0, 9.0, ShaftHoleAlign::Left);
    ChainRow numberless = linearRow(7, 2.0, 0.1);
    numberless.no.reset();
    const ChainDiagramModel m = buildChainDiagramModel(
        {blank, described, coded, halfFit, namedHalfFit, fullFit, numberless}, defaultSpecification(), 0.5);
    ASSERT_EQ(m.segments.size(), 5u);
    EXPECT_EQ(m.segments[0].label, "L2");
    EXPECT_EQ(m.segments[1].label, "K");
    EXPECT_EQ(m.segments[2].label, "F");
    EXPECT_EQ(m.segments[3].label, "L6");
    EXPECT_EQ(m.segments[4].label, "L?");
    // A fit's segment is the magnitude of its contribution; the nominal sum keeps the sign.
    EXPECT_DOUBLE_EQ(m.segments[3].signedValue, 0.5);
    EXPECT_DOUBLE_EQ(m.totalSigned, 2.5);
    EXPECT_DOUBLE_EQ(m.nominalTotalSigned, 2.5);
    EXPECT_FALSE(m.isEmpty);

    // Zero-length linear segments take part in the fit but get no band.
    const std::vector<DiagramRow> bands = buildDiagramRows(m);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_TRUE(bands[0].isShaftHole);  // F
    EXPECT_TRUE(bands[1].isShaftHole);  // L6
    EXPECT_FALSE(bands[2].isShaftHole);
}

TEST(ChainDiagramModel, RightAlignedFitNominalSumIsSigned) {
    const std::vector<ChainRow> rows = {fitRow(1, 10.0, 9.8, ShaftHoleAlign::Right), linearRow(2, 5.0, 0.1)};
    const ChainDiagramModel m =
        buildChainDiagramModel(rows, defaultSpecification(), analyzeChain({}, rows).nominalGap);
    EXPECT_NEAR(m.segments[0].signedValue, 0.1, 1e-12);
    EXPECT_NEAR(m.totalSigned, 5.1, 1e-12);
    EXPECT_NEAR(m.nominalTotalSigned, 4.9, 1e-12);
    EXPECT_DOUBLE_EQ(m.nominalTotalSigned, *m.nominalGap);
}

TEST(ShaftHoleGeometry, CentresForEveryAlignmentAndOrder) {
    struct Case {
        ShaftHoleAlign align;
        ShaftHoleOrder order;
        double hole, shaft, second;  // relative to the start S
        bool arrow;
    };
    const double v = 0.1;
    const Case cases[] = {
        {ShaftHoleAlign::Right, ShaftHoleOrder::HoleFirst, 0, v, v, true},
        {ShaftHoleAlign::Left, ShaftHoleOrder::HoleFirst, 0, -v, -v, true},
        {ShaftHoleAlign::Right, ShaftHoleOrder::ShaftFirst, -v, 0, -v, true},
        {ShaftHoleAlign::Left, ShaftHoleOrder::ShaftFirst, v, 0, v, true},
        {ShaftHoleAlign::Center, ShaftHoleOrder::HoleFirst, 0, 0, 0, false},
        {ShaftHoleAlign::Center, ShaftHoleOrder::ShaftFirst, 0, 0, 0, false},
    };
    const double S = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toText(c.align)) + " " + toText(c.order));
        DiagramSegment s;
        s.itemType = ItemType::ShaftHole;
        s.start = S;
        s.value = s.signedValue = c.align == ShaftHoleAlign::Center ? 0 : v;
        s.end = S + s.value;
        s.holeNominal = 10.0;
        s.shaftNominal = 9.8;
        s.shaftHoleAlign = c.align;
        s.shaftHoleOrder = c.order;
        const ShaftHoleGeometry g = computeShaftHoleGeometry(s);
        EXPECT_NEAR(g.holeCenterMm, S + c.hole, 1e-12);
        EXPECT_NEAR(g.shaftCenterMm, S + c.shaft, 1e-12);
        EXPECT_DOUBLE_EQ(g.diagramFirstRowCenterMm, S);
        EXPECT_NEAR(g.diagramSecondRowCenterMm, S + c.second, 1e-12);
        EXPECT_EQ(g.pathArrows.size(), c.arrow ? 1u : 0u);
        EXPECT_DOUBLE_EQ(g.diagramPathMm[0], S);
    }
    // Equal diameters leave nothing to push against: the centres coincide.
    DiagramSegment equal;
    equal.itemType = ItemType::ShaftHole;
    equal.holeNominal = equal.shaftNominal = 5.0;
    equal.shaftHoleAlign = ShaftHoleAlign::Left;
    EXPECT_TRUE(computeShaftHoleGeometry(equal).pathArrows.empty());
}

TEST(DiagramLayout, StaircaseOfPlusTenPlusFiveMinusThree) {
    const std::vector<ChainRow> rows = {linearRow(1, 10.0, 0.1), linearRow(2, 5.0, 0.1),
                                        linearRow(3, 3.0, 0.1, -1)};
    const ChainDiagramModel m = buildChainDiagramModel(rows, defaultSpecification(), 12.0);
    const auto l = computeDiagramLayout(m);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->rows.size(), 2u);
    EXPECT_EQ(l->rows[0].segments.size(), 2u);
    EXPECT_EQ(l->rows[1].sign, -1);
    // Fitted range: LL −1 … 15, so x = 20 + 30 (mm + 1).
    EXPECT_DOUBLE_EQ(l->scale(0), 50);
    EXPECT_DOUBLE_EQ(l->scale(15), 500);
    EXPECT_DOUBLE_EQ(l->height, 88 + 28 * 2);
    EXPECT_DOUBLE_EQ(l->summaryY, l->height - 60);
    const std::string svg = diagramOf(rows, defaultSpecification());
    // Blocks of the first band end to end in the positive colours, the third walking back in the negative
    // ones.
    EXPECT_TRUE(
        contains(svg, "<rect x=\"50\" y=\"16\" width=\"300\" height=\"12\" rx=\"2\" fill=\"#fecaca\""));
    EXPECT_TRUE(
        contains(svg, "<rect x=\"350\" y=\"16\" width=\"150\" height=\"12\" rx=\"2\" fill=\"#fecaca\""));
    EXPECT_TRUE(
        contains(svg, "<rect x=\"410\" y=\"44\" width=\"90\" height=\"12\" rx=\"2\" fill=\"#bfdbfe\""));
    EXPECT_TRUE(contains(svg, ">L3=\u22123<"));
    // The link line at x = scale(15), from under the first band's dimension line to the next band.
    EXPECT_TRUE(
        contains(svg,
                 "<line x1=\"500\" y1=\"41\" x2=\"500\" y2=\"44\" stroke=\"#737373\" stroke-width=\"1\" "
                 "stroke-dasharray=\"3 3\"/>"));
    EXPECT_TRUE(contains(svg, ">Σ = 12<tspan dx=\"3\" fill=\"#737373\">Accumulated sum</tspan>"));
    EXPECT_TRUE(contains(svg, ">Worst-case ±0.300 · RSS ±0.058<"));
}

TEST(DiagramLayout, LinearRowAfterAFitStartsANewBandAtTheSecondRowCentre) {
    const std::vector<ChainRow> rows = {fitRow(1, 10.0, 9.8, ShaftHoleAlign::Left, ShaftHoleOrder::HoleFirst),
                                        linearRow(2, 5.0, 0.1)};
    const ChainDiagramModel m = buildChainDiagramModel(rows, defaultSpecification(), 0);
    const auto l = computeDiagramLayout(m);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->rows.size(), 2u);
    // Left alignment, hole first: the second row centre lies at S − value = −0.1.
    EXPECT_NEAR(l->extents[1].visualStart, -0.1, 1e-12);
    EXPECT_NEAR(l->extents[1].visualEnd, 4.9, 1e-12);
    EXPECT_NEAR(l->extents[0].visualStart, -5, 1e-12);
    EXPECT_NEAR(l->extents[0].visualEnd, 5, 1e-12);
}

TEST(DiagramLayout, LinearRowBeforeAFitEndsAtTheFitsFirstCentre) {
    const std::vector<ChainRow> rows = {
        linearRow(1, 3.0, 0.1), fitRow(2, 10.0, 9.8, ShaftHoleAlign::Right, ShaftHoleOrder::ShaftFirst)};
    const ChainDiagramModel m = buildChainDiagramModel(rows, defaultSpecification(), 0);
    const auto l = computeDiagramLayout(m);
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->extents[0].visualEnd, 3);
    // Shaft first, right: the chain goes on at S − value.
    EXPECT_NEAR(l->visualEndMm, 2.9, 1e-12);
}

TEST(ChainDiagramSvg, CentredFitDrawsOneSolidCentreLineAndTheShaftInTheMiddle) {
    const std::string svg = diagramOf(
        {fitRow(1, 10.0, 9.8, ShaftHoleAlign::Center, ShaftHoleOrder::HoleFirst, "P7")}, limits(-1.0, 1.0));
    EXPECT_TRUE(contains(svg, "stroke-opacity=\"0.8\""));
    EXPECT_FALSE(contains(svg, "8 3 2 3"));
    EXPECT_FALSE(contains(svg, "<circle"));
    EXPECT_FALSE(contains(svg, "stroke-dasharray=\"2 2\""));
    EXPECT_TRUE(contains(svg, ">P7= Ø10/Ø9.800<"));
    // Hole −5 … 5 over the range −5 … 5: box 20 … 500; shaft 0.98 of it, centred.
    EXPECT_TRUE(contains(svg, "<rect x=\"20\" y=\"14\" width=\"480\" height=\"16\" rx=\"1\" fill=\"none\""));
    EXPECT_TRUE(contains(svg, "width=\"441.6\" height=\"16\" fill=\"url(#diagHatchPos)\""));
}

TEST(ChainDiagramSvg, OffsetFitDrawsArrowDotAndDashDotAxis) {
    const std::string svg = diagramOf({fitRow(1, 10.0, 9.8, ShaftHoleAlign::Right)}, limits(-1.0, 1.0));
    EXPECT_TRUE(contains(svg, "stroke-dasharray=\"2 2\""));
    EXPECT_TRUE(contains(svg, "8 3 2 3"));
    EXPECT_TRUE(contains(svg, "<circle"));
}

TEST(ChainDiagramSvg, OnlyUpperLimitDrawsADashedLineFromTheLeftEdge) {
    const std::string svg = diagramOf({linearRow(1, 4.0, 0.1)}, limits(LimitValue::na(), 5.0));
    // Range 0 … 5: x = 20 + 96 mm; the USL tick at 500.
    EXPECT_TRUE(
        contains(svg,
                 "<line x1=\"20\" y1=\"74\" x2=\"500\" y2=\"74\" stroke=\"#ef4444\" stroke-width=\"1.5\" "
                 "stroke-dasharray=\"4 2\"/>"));
    EXPECT_TRUE(contains(svg, ">UL 5<"));
    EXPECT_FALSE(contains(svg, ">LL "));
}

TEST(ChainDiagramSvg, NarrowSegmentStillGetsATwoUnitBlock) {
    const std::string svg =
        diagramOf({linearRow(1, 1000.0, 0.1), linearRow(2, 0.001, 0.1)}, limits(-1.0, 1.0));
    EXPECT_TRUE(contains(svg, "width=\"2\" height=\"12\""));
}

TEST(ChainDiagramSvg, NothingToDraw) {
    EXPECT_FALSE(renderChainDiagramSvg({}, defaultSpecification(), ChainAnalysis{}));
    const std::vector<ChainRow> blanks = {createBlankRow(1), createBlankRow(2)};
    EXPECT_FALSE(renderChainDiagramSvg(blanks, defaultSpecification(), analyzeChain({}, blanks)));
    // Lengths beyond the range of doubles cannot be laid out.
    const std::vector<ChainRow> huge = {linearRow(1, 1.7e308, 0.1), linearRow(2, 1.7e308, 0.1)};
    EXPECT_FALSE(renderChainDiagramSvg(huge, defaultSpecification(), analyzeChain({}, huge)));
}

TEST(ChainDiagramSvg, TextsAreEscapedAndTranslated) {
    const std::vector<ChainRow> rows = {linearRow(1, 2.0, 0.1, 1, "<A&\"B\">\x01")};
    const std::string en = diagramOf(rows, defaultSpecification());
    EXPECT_TRUE(contains(en, ">&lt;A&amp;&quot;B&quot;&gt;=2<"));
    const std::string zh = diagramOf(rows, defaultSpecification(), LOCALE_ZH_CN);
    EXPECT_TRUE(contains(zh, "aria-label=\"尺寸链示意图\""));
    EXPECT_TRUE(contains(zh, ">叠算和</tspan>"));
    EXPECT_TRUE(contains(zh, ">极值 ±0.100 · RSS ±0.033<"));
}

TEST(ChainDiagramSvg, DisplaySizeKeepsTheViewBox) {
    const std::vector<ChainRow> rows = {linearRow(1, 2.0, 0.1)};
    const auto built =
        buildChainDiagramSvg(rows, defaultSpecification(), analyzeChain({}, rows), LOCALE_EN_US, 260.0, 58.0);
    ASSERT_TRUE(built);
    EXPECT_DOUBLE_EQ(built->width, 520);
    EXPECT_DOUBLE_EQ(built->height, 116);
    EXPECT_TRUE(contains(built->svg, "viewBox=\"0 0 520 116\" width=\"260\" height=\"58\""));
}

}  // namespace
}  // namespace zelkora
