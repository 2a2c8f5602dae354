// Taps in the window reach the builder's controls as the presses of the
// scenarios do: the new-floor button, a floor's selection control, a weapon
// card and its buy button, each at the place the builder page draws it.
#include <gtest/gtest.h>

#include "progress/keys.h"
#include "support/routed_taps.h"

namespace korvalin {
namespace {

struct BuilderTapsTest : test::RoutedTaps {
    BuilderTapsTest() : RoutedTaps("korvalin-builder-taps", KORVALIN_GAME_ASSETS) {}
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

// The item shop opens above the builder's pages, so that its cards and its
// upgrade button take the taps where it draws them, and nothing behind it does.
TEST_F(BuilderTapsTest, TheItemShopOpensAboveThePagesAndTakesTheTaps) {
    game.store().WriteInt(keys::Coin, 1000);
    game.engine().scenes().load_now("Builder");
    run(0.5);
    const int floors = game.store().Exists(keys::Etagen) ? game.store().ReadInt(keys::Etagen) : 0;

    tap({450, -326});  // "Item Upgrades"
    run(0.1);
    tap({-470, 130});  // the Heal card
    tap({429, -17});   // its "Upgrade"
    EXPECT_EQ(stored(keys::Coin), 850);
    EXPECT_FLOAT_EQ(game.store().ReadFloat("Item1Upgrade"), 0.2f);

    tap({-470, -130});  // the Lightning card
    tap({429, -17});    // its "Upgrade"
    EXPECT_EQ(stored(keys::Coin), 550);
    EXPECT_FLOAT_EQ(game.store().ReadFloat("Item8Upgrade"), 0.2f);

    tap({5, 152});  // where "+ New floor" lies behind the shop
    EXPECT_EQ(stored(keys::Coin), 550) << "a tap reached the page behind the shop";
    tap({538, 263});  // "X"
    run(0.1);
    tap({5, 152});  // "+ New floor", in front again
    EXPECT_EQ(stored(keys::Etagen), floors + 1);
}

}  // namespace
}  // namespace korvalin
