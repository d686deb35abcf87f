#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "core/model/block_vector.hpp"
#include "core/model/records.hpp"

namespace zelkora {
namespace {

// Blocks of four, so a list of 14 has the edges 4, 8 and 12 to cross: [0-3][4-7][8-11][12-13].
using List = BlockVector<int, 4>;
constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

std::vector<int> counting(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

enum class Op { Edit, Insert, Erase, EraseIf, Move, PushBack, PopBack, Resize };

struct Case {
    const char* name;
    Op op;
    std::size_t a = 0;
    std::size_t b = 0;
    // The positions whose blocks the change may copy: [touchedFrom, touchedTo]; all others stay shared.
    std::size_t touchedFrom = 0;
    std::size_t touchedTo = NONE;
};

void apply(const Case& c, List& list, std::vector<int>& vector) {
    const auto at = [&](std::size_t i) { return vector.begin() + static_cast<std::ptrdiff_t>(i); };
    switch (c.op) {
        case Op::Edit:
            list.edit(c.a) = 100;
            vector[c.a] = 100;
            break;
        case Op::Insert: {
            std::vector<int> items(c.b);
            std::iota(items.begin(), items.end(), 100);
            list.insert(c.a, items);
            vector.insert(at(c.a), items.begin(), items.end());
            break;
        }
        case Op::Erase:
            list.erase(c.a);
            vector.erase(at(c.a));
            break;
        case Op::EraseIf: {
            const auto pred = [&](int x) { return x >= static_cast<int>(c.a) && x % 2 == 0; };
            const auto removed = static_cast<std::size_t>(std::erase_if(vector, pred));
            EXPECT_EQ(list.eraseIf(pred), removed);
            break;
        }
        case Op::Move: {
            const int moved = vector[c.a];
            vector.erase(at(c.a));
            vector.insert(at(c.b), moved);
            list.move(c.a, c.b);
            break;
        }
        case Op::PushBack:
            list.push_back(100);
            vector.push_back(100);
            break;
        case Op::PopBack:
            list.pop_back();
            vector.pop_back();
            break;
        case Op::Resize:
            list.resize(c.a);
            vector.resize(c.a);
            break;
    }
}

// Each change, made on a copy, gives what the same change gives a std::vector, leaves the original
// as it was, and copies no block outside the positions it touches.
TEST(BlockVector, ChangesOfACopyActAsOnAVectorAndShareWhatTheyDoNotTouch) {
    const Case cases[] = {
        {"edit in the second block", Op::Edit, 5, 0, 5, 5},
        {"edit of the last element", Op::Edit, 13, 0, 13, 13},
        {"insert at the start", Op::Insert, 0, 3},
        {"insert at a block edge", Op::Insert, 4, 2, 4},
        {"insert inside a block", Op::Insert, 6, 1, 6},
        {"insert at the end", Op::Insert, 14, 5, 14},
        {"insert nothing", Op::Insert, 6, 0, NONE, NONE},
        {"erase the last of a block", Op::Erase, 3, 0, 3},
        {"erase the first of a block", Op::Erase, 8, 0, 8},
        {"erase the last element", Op::Erase, 13, 0, 13},
        {"erase the even from 6", Op::EraseIf, 6, 0, 6},
        {"erase where nothing matches", Op::EraseIf, 99, 0, NONE, NONE},
        {"move forward across blocks", Op::Move, 1, 10, 1, 10},
        {"move back across blocks", Op::Move, 12, 2, 2, 12},
        {"move inside a block", Op::Move, 9, 10, 9, 10},
        {"push onto a part block", Op::PushBack, 0, 0, 14},
        {"pop the last of a block", Op::PopBack, 0, 0, 13},
        {"shrink into a block", Op::Resize, 9, 0, 9},
        {"shrink to a block edge", Op::Resize, 8, 0, 8},
        {"grow", Op::Resize, 23, 0, 14},
    };
    const List original(counting(14));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List list = original;
        std::vector<int> expected = counting(14);
        apply(c, list, expected);
        EXPECT_EQ(list.toVector(), expected);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), expected);
        EXPECT_EQ(list.size(), expected.size());
        EXPECT_EQ(original.toVector(), counting(14));
        for (std::size_t i = 0; i < std::min(list.size(), original.size()); ++i) {
            const bool touched = c.touchedFrom != NONE && i / 4 >= c.touchedFrom / 4 &&
                                 (c.touchedTo == NONE || i / 4 <= c.touchedTo / 4);
            if (!touched) EXPECT_TRUE(list.sharesElement(original, i)) << "position " << i;
        }
        // A further change of the copy's same element leaves the original alone too.
        if (!list.empty()) list.edit(0) = -1;
        EXPECT_EQ(original[0], 0);
    }
}

TEST(BlockVector, EqualityComparesContentsWhetherOrNotBlocksAreShared) {
    const List a(counting(14));
    List b = a;
    EXPECT_EQ(a, b);
    b.edit(6) = 6;  // copied block, same contents
    EXPECT_FALSE(b.sharesElement(a, 6));
    EXPECT_EQ(a, b);
    b.edit(6) = 7;
    EXPECT_NE(a, b);
    EXPECT_NE(a, List(counting(13)));
    EXPECT_EQ(List(counting(14)), a);
    EXPECT_EQ(List(), List(std::vector<int>{}));
    EXPECT_EQ(a, counting(14));
}

// The chain's rows: a copy of a chain shares its rows, and an edit of one row through the copy
// leaves the first chain's value as it was.
TEST(BlockVector, ChainCopiesShareRowsUntilOneIsEdited) {
    ToleranceChain chain;
    for (int i = 0; i < 100; ++i) {
        ChainRow row;
        row.id = "r" + std::to_string(i);
        row.nominalDim = i;
        chain.chainRows.push_back(row);
    }
    ToleranceChain copy = chain;
    EXPECT_EQ(&copy.chainRows[70], &chain.chainRows[70]);
    copy.chainRows.edit(70).nominalDim = -1.0;
    EXPECT_EQ(chain.chainRows[70].nominalDim, 70.0);
    EXPECT_EQ(copy.chainRows[70].nominalDim, -1.0);
    EXPECT_FALSE(copy == chain);
    EXPECT_EQ(&copy.chainRows[0], &chain.chainRows[0]);
    EXPECT_EQ(&copy.chainRows[99], &chain.chainRows[99]);
    copy.chainRows.edit(70).nominalDim = 70.0;
    EXPECT_TRUE(copy == chain);
}

}  // namespace
}  // namespace zelkora
