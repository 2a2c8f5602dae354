// The --window option's WIDTHxHEIGHT.
#include <gtest/gtest.h>

#include "platform/sdl/window_loop.h"

namespace korvalin::sdl {
namespace {

TEST(WindowSizeOption, ReadsWidthByHeight) {
    int w = 0, h = 0;
    ASSERT_TRUE(parse_window_size("1280x720", w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // A capital X separates the numbers as well.
    ASSERT_TRUE(parse_window_size("800X600", w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST(WindowSizeOption, RefusesWhatIsNotASize) {
    // Starting values that no input contains make a partial write visible, as when "1280x" fails
    // after its width was read.
    int w = 7, h = 9;
    // "20x20" and "99999x720" are well formed but refused for their values.
    for (const char* bad : {"", "1280", "1280x", "x720", "1280x720x3", "12a0x720", "-5x720", "20x20", "99999x720"})
        EXPECT_FALSE(parse_window_size(bad, w, h)) << bad;
    EXPECT_EQ(w, 7) << "a refused size leaves the values alone";
    EXPECT_EQ(h, 9);
}

}  // namespace
}  // namespace korvalin::sdl
