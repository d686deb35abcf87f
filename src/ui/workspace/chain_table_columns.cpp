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

using Widths = std::array<int, CHAIN_COLUMN_COUNT>;

// Fixed widths; 0 marks a proportional column with its share in percent below, and the least
// width at which it can still be used.
constexpr Widths FIXED = {28, 44, 56, 0, 0, 0, 0, 0, 56, 24, 24};
constexpr Widths SHARE = {0, 0, 0, 16, 27, 0, 11, 16, 0, 0, 0};
constexpr Widths USABLE = {0, 0, 0, 110, 80, 0, 72, 96, 0, 0, 0};
// The least widths of a compacted table: the handle, a two-digit number, and the texts' first
// characters; the number columns and the fixed controls keep their widths.
constexpr Widths COMPACT = {24, 32, 56, 64, 48, 0, 72, 96, 56, 24, 24};
constexpr int DIRECTION = static_cast<int>(ChainColumn::Direction);
constexpr int PART = static_cast<int>(ChainColumn::Part);

int fixedWidth(int i, const ChainColumnMeasures& m) {
    return i == DIRECTION ? std::max(CHAIN_DIRECTION_WIDTH, m.direction) : FIXED[i];
}

// Every column at the least width of a table that does not compact.
Widths fullWidths(const ChainColumnMeasures& m) {
    Widths w{};
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) w[i] = SHARE[i] ? USABLE[i] : fixedWidth(i, m);
    w[PART] = std::max(USABLE[PART], m.part);
    return w;
}

Widths compactWidths(const ChainColumnMeasures& m) {
    const Widths full = fullWidths(m);
    Widths w = COMPACT;
    w[DIRECTION] = fixedWidth(DIRECTION, m);
    w[PART] = std::max(COMPACT[PART], m.compactPart);
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) w[i] = std::min(w[i], full[i]);
    return w;
}

int sum(const Widths& w) {
    int s = 0;
    for (int v : w) s += v;
    return s;
}

// The proportional columns take what the fixed ones leave, in their proportions, so that the
// relation between them holds at every width; a column that would fall under its usable width
// keeps that width and the others share the rest.
Widths sharedWidths(int tableWidth, const ChainColumnMeasures& m) {
    const Widths usable = fullWidths(m);
    Widths width{};
    int rest = tableWidth;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i)
        if (!SHARE[i]) {
            width[i] = usable[i];
            rest -= usable[i];
        }
    rest = std::max(0, rest);
    std::array<bool, CHAIN_COLUMN_COUNT> pinned{};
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
    return width;
}

// Under the full width, the compactable columns give up the shortfall in proportion to the room
// each has above its compact width, so the columns narrow smoothly as the table does.
Widths compactedWidths(int tableWidth, const ChainColumnMeasures& m) {
    Widths width = fullWidths(m);
    const Widths least = compactWidths(m);
    const int slack = sum(width) - sum(least);
    const int shortfall = std::clamp(sum(width) - tableWidth, 0, slack);
    int given = 0;
    int last = -1;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i)
        if (width[i] > least[i]) last = i;
    for (int i = 0; i < CHAIN_COLUMN_COUNT && slack > 0; ++i) {
        const int room = width[i] - least[i];
        if (room == 0) continue;
        const int take = std::min(room, i == last ? shortfall - given : shortfall * room / slack);
        width[i] -= take;
        given += take;
    }
    return width;
}

}  // namespace

int chainTableFullWidth(const ChainColumnMeasures& measures) { return sum(fullWidths(measures)); }

int chainTableMinimumWidth(const ChainColumnMeasures& measures) { return sum(compactWidths(measures)); }

ChainTableColumns chainTableColumns(int tableWidth, const ChainColumnMeasures& measures) {
    const Widths width = tableWidth >= chainTableFullWidth(measures) ? sharedWidths(tableWidth, measures)
                                                                     : compactedWidths(tableWidth, measures);
    ChainTableColumns cols;
    int x = 0;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) {
        cols.x[i] = x;
        cols.width[i] = width[i];
        x += width[i];
    }
    return cols;
}

}  // namespace zelkora
