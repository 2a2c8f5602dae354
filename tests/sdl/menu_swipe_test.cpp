// The level map of the real main menu under the player's pointer: a drag
// moves it with the finger, also when it starts on a level button, and a tap
// on that button still opens its level.
#include <gtest/gtest.h>

#include "game/game.h"
#include "platform/core/engine.h"
#include "platform/sdl/input_router.h"
#include "platform/store/save_store.h"
#include "shell/level_anim_haupt_m.h"
#include "support/temp_folder.h"

namespace korvalin {
namespace {

class MenuSwipeTest : public ::testing::Test {
protected:
    test::TempFolder folder{"korvalin-menu-swipe"};
    const std::filesystem::path& dir = folder.path();
    std::unique_ptr<Game> game;
    std::unique_ptr<InputRouter> router;

    void SetUp() override {
        game = std::make_unique<Game>(KORVALIN_GAME_ASSETS, dir, 1);
        game->engine().log().set_echo(false);
        game->store().WriteBool("New", true);  // no what's-new panel over the map
        game->engine().scenes().load_now("Hauptmenue");
        frames(40);  // past the swipe hint's first half second
        router = std::make_unique<InputRouter>(game->engine());
    }
    void TearDown() override {
        router.reset();
        game.reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game->engine().frame(1.0f / 60);
    }
    float map_height() { return game->engine().world().find("Canvas/Map")->local().position.y; }
    // Where a map button is on the screen, in the 1280 x 720 view.
    Vec2 on_screen(const std::string& path) { return game->engine().world().find(path)->position().xy(); }
};

TEST_F(MenuSwipeTest, DraggingTheMapMovesItWithTheFingerAndPlaysTheHint) {
    const float start = map_height();
    router->pointer_down({140, 100});
    router->pointer_move({140, 60});
    router->pointer_move({140, -60});
    router->pointer_up({140, -60});
    frames(1);
    EXPECT_FLOAT_EQ(map_height(), start - 160);
    EXPECT_EQ(game->engine().world().find("Canvas/SwipeHint")->get<LevelAnimHauptM>()->Ja, 2);  // the hint played
    EXPECT_EQ(game->engine().scenes().active_name(), "Hauptmenue");
}

// The about and links panels are drawn hidden by their animators until
// opened; their buttons must not catch taps meant for the map under them.
TEST_F(MenuSwipeTest, ATapOnALevelButtonUnderAClosedPanelOpensTheLevel) {
    const Vec2 button = on_screen("Canvas/Map/Level1");
    router->pointer_down(button);
    router->pointer_up(button);
    frames(1);
    EXPECT_EQ(game->engine().scenes().active_name(), "Level1");
}

TEST_F(MenuSwipeTest, ADragFromALevelButtonScrollsAndATapOnItOpensTheLevel) {
    // The map opens with its first levels in view; dragging down brings later ones.
    const Vec2 button = on_screen("Canvas/Map/Level1");
    ASSERT_GT(button.y, -360);
    ASSERT_LT(button.y, 360);
    const float start = map_height();
    router->pointer_down(button);
    router->pointer_move({button.x, button.y - 80});
    router->pointer_up({button.x, button.y - 80});
    frames(1);
    EXPECT_EQ(game->engine().scenes().active_name(), "Hauptmenue") << "a drag is no tap";
    EXPECT_FLOAT_EQ(map_height(), start - 80);
    const Vec2 moved = on_screen("Canvas/Map/Level1");
    router->pointer_down(moved);
    router->pointer_up(moved);
    frames(1);
    EXPECT_EQ(game->engine().scenes().active_name(), "Level1");
}

}  // namespace
}  // namespace korvalin
