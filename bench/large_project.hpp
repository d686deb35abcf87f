// A deterministic generator of large projects for the benchmarks: the same arguments always give
// the same records (ids included), about a third of the rows hole/shaft, some chains in gasket mode.
#pragma once

#include "core/model/records.hpp"

namespace zelkora::bench {

ToleranceChain makeChain(int index, int rows);
Project makeLargeProject(int chains = 200, int rowsPerChain = 50);

}  // namespace zelkora::bench
