#include <gtest/gtest.h>

#include "core/persistence/window_placement.hpp"

namespace zelkora {
namespace {

TEST(WindowPlacement, WritesAndReadsBack) {
    const WindowPlacement p{-12, 40, 1024, 700, true};
    EXPECT_EQ(formatWindowPlacement(p), R"({"x":-12,"y":40,"width":1024,"height":700,"maximized":true})");
    EXPECT_EQ(parseWindowPlacement(formatWindowPlacement(p)), p);
    // Written by an older copy or by hand without the flag: not maximised.
    EXPECT_EQ(parseWindowPlacement(R"({"width":800,"height":600,"x":0,"y":0})"),
              (WindowPlacement{0, 0, 800, 600}));
}

TEST(WindowPlacement, RefusesDamagedText) {
    for (const char* text :
         {"", "null", "[]", "{", R"({"x":0,"y":0,"width":800})", R"({"x":0,"y":0,"width":0,"height":600})",
          R"({"x":0,"y":0,"width":800,"height":-1})", R"({"x":0.5,"y":0,"width":800,"height":600})",
          R"({"x":"0","y":0,"width":800,"height":600})", R"({"x":0,"y":0,"width":99999999999,"height":600})",
          R"({"x":0,"y":0,"width":800,"height":600,"maximized":1})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseWindowPlacement(text).has_value());
    }
}

}  // namespace
}  // namespace zelkora
