// Taps in the window walk the tutorial's item pages: the rings the pages put
// over the level's item bar take the taps, and the bar itself, held by the
// guide, uses nothing of its own.
#include <gtest/gtest.h>

#include "battle/items_level.h"
#include "support/routed_taps.h"

namespace korvalin {
namespace {

struct TutorialTapsTest : test::RoutedTaps {
    TutorialTapsTest() : RoutedTaps("korvalin-tutorial-taps", KORVALIN_GAME_ASSETS) {}
    bool shown(std::string_view path) {
        const GameObject* o = game.engine().world().find_any(path);
        return o && o->active_in_hierarchy();
    }
    bool exists(std::string_view name) { return game.engine().world().find_any(name) != nullptr; }
};

TEST_F(TutorialTapsTest, TheItemPagesTakeTheTapsOverTheLevelsItemBar) {
    game.engine().scenes().load_now("Level1");
    run(3.6);
    tap({-360, -250});  // the player's floor
    tap({360, -250});   // the enemy's floor
    run(15.6);
    ASSERT_TRUE(shown("Tutorial/Pages/P6"));
    ASSERT_TRUE(shown("Canvas/ItemBar/Layout3"));
    tap({300, -15});  // "Next"
    ASSERT_TRUE(shown("Tutorial/Pages/P7"));

    tap({-96, 222});  // the heal slot
    EXPECT_TRUE(shown("Tutorial/Pages/P8"));
    EXPECT_TRUE(exists("HealItem"));
    const auto* bar = game.engine().world().find("Canvas/ItemBar")->get<itemsLevel>();
    EXPECT_EQ(bar->armed(), -1) << "the held bar armed nothing";

    tap({-96, 222});  // the heal slot again, with no ring over it now
    EXPECT_EQ(bar->armed(), -1);
    EXPECT_TRUE(shown("Tutorial/Pages/P8"));

    tap({300, -15});  // "Next"
    tap({0, 222});    // the fire slot
    EXPECT_TRUE(shown("Tutorial/Pages/P10"));
    EXPECT_TRUE(exists("FireItem"));
    tap({96, 222});  // the tornado slot
    EXPECT_TRUE(shown("Tutorial/Pages/P11"));
    EXPECT_TRUE(exists("TornadoItem"));
    EXPECT_EQ(bar->armed(), -1);

    // The last page's "Start battle" sits below its two lines, clear of them.
    run(9.5);
    ASSERT_TRUE(shown("Tutorial/Pages/P13"));
    tap({300, -52});  // "Start battle"
    run(0.1);
    EXPECT_TRUE(game.store().Exists("Tutorial") && game.store().ReadBool("Tutorial"));
}

}  // namespace
}  // namespace korvalin
