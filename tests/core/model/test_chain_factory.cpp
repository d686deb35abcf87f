#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "core/model/analyze_chain.hpp"
#include "core/model/chain_factory.hpp"
#include "core/model/chain_label.hpp"
#include "core/model/ids.hpp"
#include "core/model/shaft_hole.hpp"

namespace zelkora {
namespace {

TEST(Ids, NewIdIsAFreshVersion4Uuid) {
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = newId();
        EXPECT_TRUE(std::regex_match(id, uuid)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Ids, TimestampsAndDatesAreUtc) {
    using namespace std::chrono;
    // 2024-03-01 00:30 at UTC+8 is still 2024-02-29 in UTC.
    const sys_time<milliseconds> t =
        sys_days{year{2024} / February / 29} + hours{16} + minutes{30} + milliseconds{7};
    EXPECT_EQ(formatTimestamp(t), "2024-02-29T16:30:00.007Z");
    EXPECT_EQ(formatUtcDate(t), "2024-02-29");
    EXPECT_EQ(formatTimestamp(sys_days{year{1999} / December / 31} + milliseconds{86399999}),
              "1999-12-31T23:59:59.999Z");
    EXPECT_TRUE(
        std::regex_match(nowTimestamp(), std::regex(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$)")));
    EXPECT_TRUE(std::regex_match(todayUtcDate(), std::regex(R"(^\d{4}-\d{2}-\d{2}$)")));
}

TEST(ChainFactory, BlankRow) {
    const ChainRow r = createBlankRow(4);
    EXPECT_EQ(r.itemType, ItemType::Linear);
    EXPECT_EQ(r.no, 4.0);
    EXPECT_FALSE(r.id.empty());
    EXPECT_FALSE(r.nominalDim || r.dimTolerance || r.holeNominal || r.holeTolerance || r.shaftNominal ||
                 r.shaftTolerance);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.cp, 1.0);
    EXPECT_EQ(r.holeCp, 1.0);
    EXPECT_EQ(r.shaftCp, 1.0);
    EXPECT_FALSE(r.shaftHoleAlign || r.shaftHoleOrder);
    EXPECT_TRUE(r.partCode.empty() && r.description.empty() && r.shaftPartCode.empty() &&
                r.shaftDescription.empty());
}

TEST(ChainFactory, SeedRowsInEachLocale) {
    const auto en = createSeedRows(LOCALE_EN_US);
    ASSERT_EQ(en.size(), 3u);
    EXPECT_EQ(en[0].description, "Part A to base B edge");
    EXPECT_EQ(en[1].description, "Base B edge to hole");
    EXPECT_EQ(en[2].description, "Hole (plate B mounting hole)");
    EXPECT_EQ(en[2].shaftDescription, "Shaft (locating pin)");
    const auto zh = createSeedRows(LOCALE_ZH_CN);
    EXPECT_EQ(zh[0].description, "零件A到底座B边");
    EXPECT_EQ(zh[2].description, "孔（B板安装孔）");
    EXPECT_EQ(zh[2].shaftDescription, "轴（定位销）");

    EXPECT_EQ(en[0].partCode, "A");
    EXPECT_EQ(en[1].direction, -1);
    EXPECT_EQ(en[2].itemType, ItemType::ShaftHole);
    EXPECT_EQ(en[2].shaftPartCode, "d");
    EXPECT_EQ(en[2].shaftHoleAlign, ShaftHoleAlign::Center);
    EXPECT_EQ(en[2].shaftHoleOrder, ShaftHoleOrder::HoleFirst);
    EXPECT_FALSE(en[2].nominalDim.has_value());
    EXPECT_FALSE(en[0].shaftHoleAlign.has_value());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(en[i].no, i + 1.0);
    EXPECT_NE(en[0].id, zh[0].id);
}

TEST(ChainFactory, NewChainAndProject) {
    const ToleranceChain c = createChain("4");
    EXPECT_EQ(c.header.interfaceId, "4");
    EXPECT_EQ(c.header.axis, "Z");
    EXPECT_EQ(c.header.version, "1.0");
    EXPECT_EQ(c.header.date.size(), 10u);
    EXPECT_TRUE(c.chainRows.empty());
    EXPECT_EQ(c.specification, defaultSpecification());
    EXPECT_EQ(c.specification.lowerLimit, -1.0);
    EXPECT_EQ(c.specification.upperLimit, 1.0);
    EXPECT_EQ(c.specification.targetCpk, 1.5);
    EXPECT_EQ(c.specification.objectiveType, ObjectiveType::Limits);

    const Project p = createProject("  Bracket  ");
    EXPECT_EQ(p.projectName, "Bracket");
    EXPECT_EQ(p.version, 6);
    EXPECT_EQ(p.createdAt, p.updatedAt);
    ASSERT_EQ(p.chains.size(), 1u);
    EXPECT_EQ(p.chains[0]->header.interfaceId, "1");
    EXPECT_EQ(p.chains[0]->chainRows.size(), 3u);
    EXPECT_TRUE(createProject("x", false).chains[0]->chainRows.empty());

    EXPECT_EQ(createProject(" \t ").projectName, "Untitled Project");
    EXPECT_EQ(createProject("", true, LOCALE_ZH_CN).projectName, "未命名项目");
}

TEST(ChainFactory, SeedProjectAnalysesAsDocumented) {
    const Project p = createProject("p");
    const ChainAnalysis a = analyzeChain(*p.chains[0]);
    EXPECT_NEAR(a.nominalGap, -0.3, 1e-12);
    EXPECT_NEAR(a.worstCaseTolerance, 0.3, 1e-12);
    EXPECT_NEAR(a.rssTolerance, 0.134435, 1e-6);
    EXPECT_NEAR(a.cp.number(), 2.4795, 1e-4);
    EXPECT_NEAR(a.cpk.number(), 1.7357, 1e-4);
    EXPECT_EQ(a.analysisOutcome, AnalysisOutcome::OK);
}

TEST(ChainLabel, FormsPerLocale) {
    ChainHeader h;
    h.interfaceId = "2";
    h.calculatedInterface = "  Cover gap ";
    EXPECT_EQ(formatChainLabel(h, LOCALE_EN_US), "ID 2 - Cover gap");
    EXPECT_EQ(formatChainLabel(h, LOCALE_ZH_CN), "编号 2 — Cover gap");
    h.interfaceId = "";
    h.calculatedInterface = "  \t";
    EXPECT_EQ(formatChainLabel(h, LOCALE_EN_US), "ID ?");
    EXPECT_EQ(formatChainLabel(h, LOCALE_ZH_CN), "编号 ?");
    ToleranceChain c;
    c.header.interfaceId = "7";
    EXPECT_EQ(formatChainLabel(c, "fr-FR"), "编号 7");  // every locale but en-US takes the Chinese form
}

TEST(ShaftHole, EffectiveAlignmentAndOrder) {
    ChainRow r;
    EXPECT_EQ(shaftHoleAlignOf(r), ShaftHoleAlign::Right);
    EXPECT_EQ(shaftHoleOrderOf(r), ShaftHoleOrder::HoleFirst);
    r.shaftHoleAlign = ShaftHoleAlign::Left;
    r.shaftHoleOrder = ShaftHoleOrder::ShaftFirst;
    EXPECT_EQ(shaftHoleAlignOf(r), ShaftHoleAlign::Left);
    EXPECT_EQ(shaftHoleOrderOf(r), ShaftHoleOrder::ShaftFirst);
}

}  // namespace
}  // namespace zelkora
