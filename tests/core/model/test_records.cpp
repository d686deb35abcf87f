#include <gtest/gtest.h>

#include <memory>

#include "core/model/records.hpp"

namespace zelkora {
namespace {

TEST(Records, TextForms) {
    EXPECT_STREQ(toText(ItemType::ShaftHole), "shaft-hole");
    EXPECT_STREQ(toText(ObjectiveType::GasketCompression), "gasket-compression");
    EXPECT_STREQ(toText(ShaftHoleAlign::Center), "center");
    EXPECT_STREQ(toText(ShaftHoleOrder::ShaftFirst), "shaft-first");
    EXPECT_STREQ(toText(AnalysisOutcome::NotOK), "NOT OK");
    EXPECT_STREQ(displayText(AnalysisOutcome::NotOK), "NOK");
    EXPECT_STREQ(displayText(AnalysisOutcome::NA), "NA");
}

TEST(Records, SameProjectComparesChainContents) {
    auto chain = std::make_shared<ToleranceChain>();
    chain->id = "c1";
    Project a;
    a.projectName = "p";
    a.chains = {chain};
    Project b = a;
    b.chains = {std::make_shared<const ToleranceChain>(*chain)};  // equal contents, another pointer
    EXPECT_TRUE(sameProject(a, b));

    auto changed = std::make_shared<ToleranceChain>(*chain);
    changed->header.notes = "n";
    b.chains = {changed};
    EXPECT_FALSE(sameProject(a, b));
    b = a;
    b.updatedAt = "later";
    EXPECT_FALSE(sameProject(a, b));
    b = a;
    b.chains.clear();
    EXPECT_FALSE(sameProject(a, b));
}

}  // namespace
}  // namespace zelkora
