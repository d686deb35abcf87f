#include "chart_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelkora::charttest {

ChainRow linearRow(double no, OptNum nominal, OptNum tolerance, double direction, std::string partCode) {
    ChainRow r;
    r.id = "row-" + std::to_string(static_cast<int>(no));
    r.no = no;
    r.partCode = std::move(partCode);
    r.nominalDim = nominal;
    r.dimTolerance = tolerance;
    r.direction = direction;
    return r;
}

ChainRow fitRow(double no, OptNum hole, OptNum shaft, ShaftHoleAlign align, ShaftHoleOrder order,
                std::string partCode) {
    ChainRow r;
    r.id = "fit-" + std::to_string(static_cast<int>(no));
    r.no = no;
    r.itemType = ItemType::ShaftHole;
    r.partCode = std::move(partCode);
    r.holeNominal = hole;
    r.holeTolerance = 0.05;
    r.shaftNominal = shaft;
    r.shaftTolerance = 0.05;
    r.shaftHoleAlign = align;
    r.shaftHoleOrder = order;
    return r;
}

Specification limits(LimitValue lower, LimitValue upper, OptNum targetCpk) {
    Specification s;
    s.lowerLimit = lower;
    s.upperLimit = upper;
    s.targetCpk = targetCpk;
    return s;
}

void expectGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path file =
        std::filesystem::path(ZELKORA_TESTS_DIR) / "core" / "charts" / "expected" / (name + ".svg");
    if (std::getenv("ZELKORA_UPDATE_GOLDEN")) {
        std::ofstream(file, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << file;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "SVG text of " << name << " changed";
}

}  // namespace zelkora::charttest
