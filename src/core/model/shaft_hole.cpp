#include "core/model/shaft_hole.hpp"

namespace zelkora {

ShaftHoleAlign shaftHoleAlignOf(const ChainRow& row) {
    return row.shaftHoleAlign.value_or(ShaftHoleAlign::Right);
}

ShaftHoleOrder shaftHoleOrderOf(const ChainRow& row) {
    return row.shaftHoleOrder == ShaftHoleOrder::ShaftFirst ? ShaftHoleOrder::ShaftFirst
                                                            : ShaftHoleOrder::HoleFirst;
}

}  // namespace zelkora
