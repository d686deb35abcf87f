#include <gtest/gtest.h>

#include "core/model/gasket.hpp"

namespace zelkora {
namespace {

const NumberOrNA NA = NumberOrNA::na();

TEST(Gasket, LimitsFromCompression) {
    const struct {
        OptNum n, least, greatest, t;
        NumberOrNA lower, upper;
    } cases[] = {
        {5.0, 20.0, 80.0, std::nullopt, 0.9999999999999998, 4.0},
        {5.0, 20.0, 80.0, 0.2, (5 - 0.2) * (1 - 80.0 / 100), (5 + 0.2) * (1 - 20.0 / 100)},
        {5.0, 20.0, std::nullopt, std::nullopt, NA, 4.0},
        {5.0, std::nullopt, 80.0, std::nullopt, 0.9999999999999998, NA},
        {std::nullopt, 20.0, 80.0, 0.2, NA, NA},
        {0.0, 20.0, 80.0, std::nullopt, 0.0, 0.0},
        // Percentages are not compared: least above greatest puts the upper limit below the lower.
        {5.0, 80.0, 20.0, std::nullopt, 4.0, 0.9999999999999998},
    };
    for (const auto& c : cases) {
        const SpecLimits l = limitsFromCompression(c.n, c.least, c.greatest, c.t);
        EXPECT_EQ(l.lower, c.lower);
        EXPECT_EQ(l.upper, c.upper);
    }
    EXPECT_NEAR((5 + 0.2) * (1 - 20.0 / 100), 4.16, 1e-15);
}

TEST(Gasket, LimitsFromASpecification) {
    Specification s;
    s.gasketNominalGap = 5.0;
    s.gasketTolerance = 0.2;
    s.gasketMinCompressionPct = 20.0;
    s.gasketMaxCompressionPct = 80.0;
    EXPECT_EQ(limitsFromCompression(s), limitsFromCompression(5.0, 20.0, 80.0, 0.2));
}

TEST(Gasket, CompressionPct) {
    EXPECT_EQ(compressionPct(5.0, 3.0, 5.0), 40.0);
    EXPECT_EQ(compressionPct(5.0, 6.0, 5.0), -20.0);
    EXPECT_EQ(compressionPct(5.0, -0.5, 5.0), 110.0);
    EXPECT_TRUE(compressionPct(std::nullopt, 3.0, 5.0).isNA());
    EXPECT_TRUE(compressionPct(0.0, 3.0, 5.0).isNA());
    EXPECT_TRUE(compressionPct(5.0, std::nullopt, 5.0).isNA());
    EXPECT_TRUE(compressionPct(5.0, 3.0, 0.0).isNA());
    EXPECT_TRUE(compressionPct(5.0, 3.0, std::nullopt).isNA());
}

TEST(Gasket, FiguresUseTheNominalThicknessOnly) {
    Specification s;
    s.objectiveType = ObjectiveType::GasketCompression;
    s.gasketNominalGap = 5.0;
    s.gasketTolerance = 0.4;  // does not enter the figures
    CompressionFigures f = compressionFigures(s, 3.0, 0.3);
    EXPECT_EQ(f.minPct, 100 - (3.0 + 0.3) / 5 * 100);
    EXPECT_EQ(f.midPct, 40.0);
    EXPECT_EQ(f.maxPct, 100 - (3.0 - 0.3) / 5 * 100);

    s.gasketNominalGap = 0.0;
    EXPECT_EQ(compressionFigures(s, 3.0, 0.3), (CompressionFigures{NA, NA, NA}));
    s.gasketNominalGap = 5.0;
    s.objectiveType = ObjectiveType::Limits;
    EXPECT_EQ(compressionFigures(s, 3.0, 0.3), (CompressionFigures{NA, NA, NA}));
}

}  // namespace
}  // namespace zelkora
