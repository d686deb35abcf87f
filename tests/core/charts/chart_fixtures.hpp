// Small chains shared by the chart and diagram tests.
#pragma once

#include <string>
#include <vector>

#include "core/model/records.hpp"

namespace zelkora::charttest {

ChainRow linearRow(double no, OptNum nominal, OptNum tolerance, double direction = 1,
                   std::string partCode = {});
ChainRow fitRow(double no, OptNum hole, OptNum shaft, ShaftHoleAlign align,
                ShaftHoleOrder order = ShaftHoleOrder::HoleFirst, std::string partCode = {});
Specification limits(LimitValue lower, LimitValue upper, OptNum targetCpk = 1.5);

// The golden SVG text named name (tests/core/charts/expected/<name>.svg). With ZELKORA_UPDATE_GOLDEN
// set in the environment, the actual text is written there instead and the check passes.
void expectGolden(const std::string& name, const std::string& actual);

}  // namespace zelkora::charttest
