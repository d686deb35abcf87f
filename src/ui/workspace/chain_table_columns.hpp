// Column geometry of the chain table: fixed pixel columns, and four columns that share the rest
// of the width in the proportions 16 : 27 : 11 : 16, none under the width at which it can be used.
// A table narrower than that compacts the columns before Cp (down to widths that still show a
// few characters, the rest elided), so that Nominal and Tolerance stay in view while Cp,
// distribution and delete scroll sideways.
#pragma once

#include <array>

namespace zelkora {

enum class ChainColumn {
    Drag,
    No,
    Type,
    Part,
    Description,
    Direction,
    Nominal,
    Tolerance,
    Cp,
    Distribution,
    Delete
};
inline constexpr int CHAIN_COLUMN_COUNT = 11;

inline constexpr int CHAIN_LINE_HEIGHT = 32;  // a 28 px input and 2 px padding above and below
inline constexpr int CHAIN_INPUT_HEIGHT = 28;
inline constexpr int CHAIN_HEADER_HEIGHT = 28;
inline constexpr int CHAIN_DIRECTION_WIDTH = 28;  // at least; wider when its header needs it

struct ChainTableColumns {
    std::array<int, CHAIN_COLUMN_COUNT> x{};
    std::array<int, CHAIN_COLUMN_COUNT> width{};
    int left(ChainColumn c) const { return x[static_cast<int>(c)]; }
    int w(ChainColumn c) const { return width[static_cast<int>(c)]; }
    int right(ChainColumn c) const { return left(c) + w(c); }
    // Right padding inside the cell: 2 px for the drag column, none for direction and delete.
    static int rightPadding(ChainColumn c);
};

// What the table measures in the language shown (0: the usual least width).
struct ChainColumnMeasures {
    int direction = CHAIN_DIRECTION_WIDTH;  // as wide as its header needs
    int part = 0;         // the least Part column in which a hole/shaft row's part fields hold their codes
    int compactPart = 0;  // the least in which they still show a few characters
    friend bool operator==(const ChainColumnMeasures&, const ChainColumnMeasures&) = default;
};

ChainTableColumns chainTableColumns(int tableWidth, const ChainColumnMeasures& measures = {});
// Under this width the columns compact.
int chainTableFullWidth(const ChainColumnMeasures& measures = {});
// Under this width the table's area scrolls sideways.
int chainTableMinimumWidth(const ChainColumnMeasures& measures = {});

}  // namespace zelkora
