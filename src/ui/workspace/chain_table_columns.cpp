#include "ui/workspace/chain_table_columns.hpp"

#include <algorithm>

namespace zelkora {

int ChainTableColumns::rightPadding(ChainColumn c) {
    switch (c) {
        case ChainColumn::Drag:
            return 2;
        case ChainColumn::Direction:
        case ChainColumn::Distribution:
        case ChainColumn::Delete:
            return 0;
        default:
            return 4;
    }
}

namespace {

// Fixed widths; 0 marks a proportional column with its share in percent below, and the least
// width at which it can still be used.
constexpr std::array<int, CHAIN_COLUMN_COUNT> FIXED = {28, 44, 56, 0, 0, 0, 0, 0, 56, 24, 24};
constexpr std::array<int, CHAIN_COLUMN_COUNT> SHARE = {0, 0, 0, 16, 27, 0, 11, 16, 0, 0, 0};
constexpr std::array<int, CHAIN_COLUMN_COUNT> USABLE = {0, 0, 0, 110, 80, 0, 72, 96, 0, 0, 0};
constexpr int DIRECTION = static_cast<int>(ChainColumn::Direction);
constexpr int PART = static_cast<int>(ChainColumn::Part);

int fixedWidth(int i, int directionWidth) {
    return i == DIRECTION ? std::max(CHAIN_DIRECTION_WIDTH, directionWidth) : FIXED[i];
}

std::array<int, CHAIN_COLUMN_COUNT> usableWidths(int partWidth) {
    std::array<int, CHAIN_COLUMN_COUNT> usable = USABLE;
    usable[PART] = std::max(USABLE[PART], partWidth);
    return usable;
}

}  // namespace

int chainTableMinimumWidth(int directionWidth, int partWidth) {
    const auto usable = usableWidths(partWidth);
    int sum = 0;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) sum += SHARE[i] ? usable[i] : fixedWidth(i, directionWidth);
    return sum;
}

ChainTableColumns chainTableColumns(int tableWidth, int directionWidth, int partWidth) {
    const auto usable = usableWidths(partWidth);
    int fixedSum = 0;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i)
        if (!SHARE[i]) fixedSum += fixedWidth(i, directionWidth);
    // The table fills its area: the proportional columns take what the fixed ones leave, in
    // their proportions, so the relation between them holds at every width; a column that would
    // fall under its usable width keeps that width and the others share the rest.
    int rest = std::max(0, tableWidth - fixedSum);
    std::array<bool, CHAIN_COLUMN_COUNT> pinned{};
    std::array<int, CHAIN_COLUMN_COUNT> width{};
    for (bool changed = true; changed;) {
        changed = false;
        int shareSum = 0;
        for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i)
            if (SHARE[i] && !pinned[i]) shareSum += SHARE[i];
        for (int i = 0; i < CHAIN_COLUMN_COUNT && shareSum > 0; ++i) {
            if (!SHARE[i] || pinned[i] || rest * SHARE[i] / shareSum >= usable[i]) continue;
            pinned[i] = true;
            width[i] = usable[i];
            rest -= usable[i];
            changed = true;
            break;  // the others' shares change with it: look again
        }
    }
    int shareSum = 0;
    int lastFree = -1;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i)
        if (SHARE[i] && !pinned[i]) {
            shareSum += SHARE[i];
            lastFree = i;
        }
    int given = 0;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) {
        if (!SHARE[i] || pinned[i]) continue;
        width[i] = (i == lastFree) ? std::max(0, rest - given) : rest * SHARE[i] / shareSum;
        given += width[i];
    }
    ChainTableColumns cols;
    int x = 0;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) {
        const int w = SHARE[i] ? width[i] : fixedWidth(i, directionWidth);
        cols.x[i] = x;
        cols.width[i] = w;
        x += w;
    }
    return cols;
}

}  // namespace zelkora
