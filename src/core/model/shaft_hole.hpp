// Effective alignment and order of a hole/shaft row; every reader of these two goes through here.
#pragma once

#include "core/model/records.hpp"

namespace zelkora {

// The row's alignment, or Right when it has none.
ShaftHoleAlign shaftHoleAlignOf(const ChainRow& row);
// ShaftFirst only when the row says so, else HoleFirst.
ShaftHoleOrder shaftHoleOrderOf(const ChainRow& row);

}  // namespace zelkora
