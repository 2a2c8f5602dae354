// Taps in the window reach the builder's controls as the presses of the
// scenarios do: the new-floor button, a floor's selection control, a weapon
// card and its buy button, each at the place the builder page draws it.
#include <gtest/gtest.h>

#include "game/game.h"
#include "platform/sdl/input_router.h"
#include "progress/keys.h"
#include "support/log_errors.h"
#include "support/scratch_saves.h"

namespace korvalin {
namespace {

struct BuilderTapsTest : ::testing::Test {
    test::ScratchSaves saves{"korvalin-builder-taps"};
    Game game{KORVALIN_GAME_ASSETS, saves.path(), 3};
    InputRouter router{game.engine()};

    BuilderTapsTest() { game.engine().log().set_echo(false); }
    void TearDown() override { log_errors.check(game.engine().log()); }
    test::LogErrorCheck log_errors;

    void tap(Vec2 at) {
        router.pointer_down(at);
        router.pointer_up(at);
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) game.engine().frame(1.0 / 60);
    }
    int stored(std::string_view key) { return game.store().Exists(key) ? game.store().ReadInt(key) : -1; }
};

TEST_F(BuilderTapsTest, AFloorAndAWeaponBoughtByTaps) {
    game.store().WriteInt(keys::Coin, 400);
    game.engine().scenes().load_now("Builder");
    run(0.5);

    tap({5, 152});  // "+ New floor"
    EXPECT_EQ(stored(keys::Etagen), 1);
    EXPECT_EQ(stored(keys::Coin), 300);

    tap({-450, -133});  // the new floor, second from the ground
    tap({363, 150});    // the weapon list's second kind
    tap({360, -176});   // its card's buy button
    EXPECT_EQ(stored(keys::Waffe(1)), 2);
    EXPECT_EQ(stored(keys::WaffeBuy(2, 1)), 1);
    EXPECT_EQ(stored(keys::Coin), 150);
    // The ground floor kept its weapon.
    EXPECT_EQ(stored(keys::Waffe(0)), 1);

    tap({-540, 312});  // "Menu"
    run(0.1);
    EXPECT_EQ(game.engine().scenes().active_name(), "Hauptmenue");
}

}  // namespace
}  // namespace korvalin
