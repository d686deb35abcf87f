#include "ui/workspace/chain_table_columns.hpp"

#include <algorithm>

namespace zelkora {

int ChainTableColumns::rightPadding(ChainColumn c) {
    switch (c) {
        case ChainColumn::Drag: return 2;
        case ChainColumn::Direction:
        case ChainColumn::Delete: return 0;
        default: return 4;
    }
}

ChainTableColumns chainTableColumns(int tableWidth) {
    // Fixed widths; 0 marks a proportional column with its share in percent below.
    static constexpr std::array<int, CHAIN_COLUMN_COUNT> fixed = {28, 44, 56, 0, 0, 28, 0, 0, 56, 32};
    static constexpr std::array<int, CHAIN_COLUMN_COUNT> share = {0, 0, 0, 16, 27, 0, 11, 16, 0, 0};
    int fixedSum = 0;
    int shareSum = 0;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) {
        fixedSum += fixed[i];
        shareSum += share[i];
    }
    // The table fills its area: the proportional columns take what the fixed ones leave, in
    // their proportions, so the relation between them holds at every width.
    const int rest = std::max(0, tableWidth - fixedSum);
    ChainTableColumns cols;
    int x = 0;
    int given = 0;
    int lastShare = -1;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i)
        if (share[i]) lastShare = i;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) {
        int w = fixed[i];
        if (share[i]) {
            w = (i == lastShare) ? rest - given : rest * share[i] / shareSum;
            given += w;
        }
        cols.x[i] = x;
        cols.width[i] = w;
        x += w;
    }
    return cols;
}

}  // namespace zelkora
