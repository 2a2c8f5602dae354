// The end of a level as the player sees it: the end panel's veil takes the
// taps meant for the item bar, the pause button and the floors, and the HUD's
// stars, which the star clock would go on lowering, are gone beside the
// stars the panel shows as won.
#include <gtest/gtest.h>

#include "battle/items_level.h"
#include "battle/level_win_lose.h"
#include "platform/media/animator.h"
#include "support/routed_taps.h"

namespace korvalin {
namespace {

struct LevelEndTapsTest : test::RoutedTaps {
    LevelEndTapsTest() : RoutedTaps("korvalin-level-end-taps", KORVALIN_GAME_ASSETS) {}
    bool shown(std::string_view path) {
        const GameObject* o = game.engine().world().find_any(path);
        return o && o->active_in_hierarchy();
    }
    itemsLevel& bar() { return *game.engine().world().find("Canvas/ItemBar")->get<itemsLevel>(); }
    void start_with_the_bar_open() {
        game.engine().scenes().load_now("Level2");
        run(0.1);
        for (int i = 0; i < 60 * 30 && !bar().open(); ++i) run(1.0 / 60);
        ASSERT_TRUE(bar().open()) << "the item bar never opened";
    }
    // Every place where a slot of the bar's layouts lies.
    void tap_the_bar() {
        for (float x = -144; x <= 144; x += 48) tap({x, 222});
    }
};

TEST_F(LevelEndTapsTest, TheEndPanelCoversTheBattleAndTheHudsStarsGo) {
    game.store().WriteBool("Tutorial", true);
    // Before the end a tap on the open bar arms an item.
    start_with_the_bar_open();
    tap_the_bar();
    ASSERT_NE(bar().armed(), -1);

    start_with_the_bar_open();
    ASSERT_TRUE(shown("Canvas/TopBar/Stars"));
    GameObject* sensor = game.engine().world().find("Sieg");
    GameObject* top = game.engine().world().find_with_tag("BossTower");
    ASSERT_TRUE(sensor && top);
    sensor->get<LevelWinLose>()->OnTriggerEnter(*top);
    run(0.1);
    ASSERT_TRUE(shown("Canvas/WinPanel"));
    EXPECT_FALSE(shown("Canvas/TopBar/Stars"));

    tap_the_bar();
    EXPECT_EQ(bar().armed(), -1) << "an item was armed under the end panel";
    tap({580, 318});  // where the pause button lies
    run(0.6);
    EXPECT_EQ(game.engine().world().find_any("Canvas/PausePanel")->get<Animator>()->state, "Hidden");
    tap({120, -120});  // "Next Level"
    run(0.1);
    EXPECT_EQ(game.engine().scenes().active_name(), "Level3");
}

}  // namespace
}  // namespace korvalin
