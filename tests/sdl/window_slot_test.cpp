// Copies of the game on one desktop take the window slots in turn, so that
// each opens its window a step aside from the ones already open; a slot is
// free again once its window has gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/window_slot.h"
#include "support/temp_folder.h"

namespace korvalin {
namespace {

struct WindowSlotTest : ::testing::Test {
    test::TempFolder runtime{"korvalin-window-slots"};
    std::string saved;
    bool had = false;
    WindowSlotTest() {
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) had = true, saved = v;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    ~WindowSlotTest() override {
        if (had) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }
};

TEST_F(WindowSlotTest, EachCopyTakesTheNextFreeSlot) {
    auto first = std::make_unique<sdl::WindowSlot>();
    sdl::WindowSlot second;
    EXPECT_EQ(first->index(), 0);
    EXPECT_EQ(second.index(), 1);
    first.reset();
    sdl::WindowSlot third;
    EXPECT_EQ(third.index(), 0) << "the first window's slot is free again";
}

TEST_F(WindowSlotTest, WithEverySlotTakenACopyOpensInTheMiddle) {
    std::vector<std::unique_ptr<sdl::WindowSlot>> open;
    for (int i = 0; i < sdl::WindowSlot::kSlots; ++i) open.push_back(std::make_unique<sdl::WindowSlot>());
    EXPECT_EQ(open.back()->index(), sdl::WindowSlot::kSlots - 1);
    sdl::WindowSlot one_more;
    EXPECT_EQ(one_more.index(), 0);
}

TEST_F(WindowSlotTest, WithoutAUsableFolderEveryCopyOpensInTheMiddle) {
    setenv("XDG_RUNTIME_DIR", (runtime.path() / "not-there").c_str(), 1);
    sdl::WindowSlot a, b;
    EXPECT_EQ(a.index(), 0);
    EXPECT_EQ(b.index(), 0);
}

}  // namespace
}  // namespace korvalin
