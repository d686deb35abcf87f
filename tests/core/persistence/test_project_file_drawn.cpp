// Drawn tolerances in the project file: kept beside the standard fields, dropped per part when a
// program that does not know them has changed the standard fields.
#include <gtest/gtest.h>

#include <string>

#include "core/model/analyze_chain.hpp"
#include "core/model/chain_factory.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "core/persistence/project_file.hpp"

namespace zelkora {
namespace {

ChainRow withTolerance(ChainRow row, RowPart part, const char* text) {
    const auto edit = toleranceEdit(row, part, parseToleranceText(text));
    EXPECT_TRUE(std::holds_alternative<ChainRowPatch>(edit)) << text;
    if (const auto* p = std::get_if<ChainRowPatch>(&edit)) applyPatch(row, *p);
    return row;
}

// A linear row 8 +0.10/−0.05 and a fit 25 H7/g6.
Project drawnProject() {
    Project p = createProject("Drawn", false);
    ToleranceChain chain = *p.chains[0];
    chain.specification.targetCpkFirst = true;  // as read back, so the texts compare
    ChainRow linear = createBlankRow(1);
    linear.nominalDim = 8.0;
    linear = withTolerance(linear, RowPart::Linear, "+0.10/-0.05");
    ChainRow fit = createBlankRow(2);
    fit.itemType = ItemType::ShaftHole;
    fit.shaftHoleAlign = ShaftHoleAlign::Center;
    fit.shaftHoleOrder = ShaftHoleOrder::HoleFirst;
    fit = withTolerance(fit, RowPart::Hole, "25 H7");
    fit = withTolerance(fit, RowPart::Shaft, "25 g6");
    chain.chainRows = {linear, fit, createBlankRow(3)};
    p.chains[0] = std::make_shared<const ToleranceChain>(chain);
    return p;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(ProjectFileDrawn, RoundTripKeepsTheDrawnForms) {
    const Project p = drawnProject();
    const std::string text = serializeProject(p, "2026-01-01T00:00:00.000Z");
    const auto read = parseProjectFile(text);
    ASSERT_TRUE(read.ok()) << read.error;
    const ChainRow& linear = read.project->chains[0]->chainRows[0];
    const ChainRow& fit = read.project->chains[0]->chainRows[1];
    EXPECT_EQ(linear, p.chains[0]->chainRows[0]);
    EXPECT_EQ(fit, p.chains[0]->chainRows[1]);
    EXPECT_EQ(fit.holeDrawn->toleranceClass, "H7");
    EXPECT_EQ(fit.shaftDrawn->toleranceClass, "g6");
    EXPECT_FALSE(read.project->chains[0]->chainRows[2].drawn);
    // Written again, the text is the same.
    EXPECT_EQ(serializeProject(*read.project, "2026-01-01T00:00:00.000Z"), text);
}

TEST(ProjectFileDrawn, FieldsFollowTheRowsKeysOnlyWhereGiven) {
    const std::string text = serializeProject(drawnProject(), "2026-01-01T00:00:00.000Z");
    const auto linearKeys = text.find("\"cp\": 1,\n          \"holeNominal\": null");
    ASSERT_NE(linearKeys, std::string::npos);
    EXPECT_NE(
        text.find("\"shaftCp\": 1,\n          \"nominalAsDrawn\": 8,\n          \"upperDeviation\": 0.1,\n"
                  "          \"lowerDeviation\": -0.05\n        }"),
        std::string::npos);
    EXPECT_NE(
        text.find("\"shaftHoleOrder\": \"hole-first\",\n          \"holeNominalAsDrawn\": 25,\n"
                  "          \"holeUpperDeviation\": 0.021,\n          \"holeLowerDeviation\": 0,\n"
                  "          \"holeToleranceClass\": \"H7\",\n          \"shaftNominalAsDrawn\": 25,\n"
                  "          \"shaftUpperDeviation\": -0.007,\n          \"shaftLowerDeviation\": -0.02,\n"
                  "          \"shaftToleranceClass\": \"g6\"\n        }"),
        std::string::npos);
    // The blank row carries none of the new keys.
    const std::string blank = text.substr(text.rfind("\"no\": 3"));
    EXPECT_EQ(blank.find("AsDrawn"), std::string::npos);
    EXPECT_EQ(blank.find("Deviation"), std::string::npos);
}

TEST(ProjectFileDrawn, AnOldReadersViewGivesTheSameResult) {
    // A reader that knows only the standard fields computes exactly what we compute.
    const Project p = drawnProject();
    ToleranceChain plain = *p.chains[0];
    plain.chainRows.editEach([](ChainRow& r) { r.drawn = r.holeDrawn = r.shaftDrawn = std::nullopt; });
    const ChainAnalysis a = analyzeChain(*p.chains[0]);
    const ChainAnalysis b = analyzeChain(plain);
    EXPECT_EQ(a.nominalGap, b.nominalGap);
    EXPECT_EQ(a.worstCaseTolerance, b.worstCaseTolerance);
    EXPECT_EQ(a.rssTolerance, b.rssTolerance);
    EXPECT_EQ(a.rowMetrics, b.rowMetrics);
    // And the standard fields hold the equivalent symmetric values.
    EXPECT_NEAR(*plain.chainRows[0].nominalDim, 8.025, 1e-12);
    EXPECT_NEAR(*plain.chainRows[0].dimTolerance, 0.075, 1e-12);
    EXPECT_NEAR(*plain.chainRows[1].holeNominal, 25.0105, 1e-12);
    EXPECT_NEAR(*plain.chainRows[1].shaftTolerance, 0.0065, 1e-12);
}

TEST(ProjectFileDrawn, StaleDrawnFieldsAreDroppedPerPart) {
    const std::string text = serializeProject(drawnProject(), "2026-01-01T00:00:00.000Z");
    // Another program changed the linear nominal and the hole's tolerance, not the shaft.
    std::string edited = replaced(text, "\"nominalDim\": 8.025", "\"nominalDim\": 9");
    edited = replaced(edited, "\"holeTolerance\": 0.0105", "\"holeTolerance\": 0.02");
    const auto read = parseProjectFile(edited);
    ASSERT_TRUE(read.ok()) << read.error;
    const ChainRow& linear = read.project->chains[0]->chainRows[0];
    const ChainRow& fit = read.project->chains[0]->chainRows[1];
    EXPECT_FALSE(linear.drawn);
    EXPECT_EQ(linear.nominalDim, 9.0);
    EXPECT_FALSE(fit.holeDrawn);
    EXPECT_EQ(fit.holeTolerance, 0.02);
    ASSERT_TRUE(fit.shaftDrawn);
    EXPECT_EQ(fit.shaftDrawn->toleranceClass, "g6");
}

TEST(ProjectFileDrawn, IncompleteOrBrokenDrawnFieldsAreDropped) {
    const auto rowOf = [](const std::string& extra) {
        const std::string doc =
            "{\"chains\":[{\"chainRows\":[{\"nominalDim\":8.025,\"dimTolerance\":0.075" + extra + "}]}]}";
        const auto r = parseProjectFile(doc);
        EXPECT_TRUE(r.ok()) << r.error;
        return r.ok() ? r.project->chains[0]->chainRows[0] : ChainRow{};
    };
    EXPECT_TRUE(rowOf(",\"nominalAsDrawn\":8,\"upperDeviation\":0.1,\"lowerDeviation\":-0.05").drawn);
    // Within 1e-9 relative still agrees.
    EXPECT_TRUE(
        rowOf(",\"nominalAsDrawn\":8,\"upperDeviation\":0.1000000000000001,\"lowerDeviation\":-0.05").drawn);
    EXPECT_FALSE(rowOf(",\"nominalAsDrawn\":8,\"upperDeviation\":0.1").drawn);
    EXPECT_FALSE(rowOf(",\"nominalAsDrawn\":8,\"upperDeviation\":\"0.1\",\"lowerDeviation\":-0.05").drawn);
    EXPECT_FALSE(rowOf(",\"nominalAsDrawn\":8,\"upperDeviation\":-0.05,\"lowerDeviation\":0.1").drawn);
    EXPECT_FALSE(rowOf(",\"upperDeviation\":0.1,\"lowerDeviation\":-0.05").drawn);  // nominal missing
    const ChainRow badClass = rowOf(
        ",\"nominalAsDrawn\":8,\"upperDeviation\":0.1,\"lowerDeviation\":-0.05,\"toleranceClass\":\"Q9\"");
    ASSERT_TRUE(badClass.drawn);
    EXPECT_EQ(badClass.drawn->toleranceClass, "");
    const ChainRow numberClass =
        rowOf(",\"nominalAsDrawn\":8,\"upperDeviation\":0.1,\"lowerDeviation\":-0.05,\"toleranceClass\":7");
    ASSERT_TRUE(numberClass.drawn);
    EXPECT_EQ(numberClass.drawn->toleranceClass, "");
}

}  // namespace
}  // namespace zelkora
