// The simulated player shops through the game's own builder and item shop:
// the prices and refusals are the game's, and he saves up for the first wish
// he cannot afford instead of buying something further down his list.
#include <gtest/gtest.h>

#include "balance/strategy.h"
#include "game/game.h"
#include "progress/keys.h"
#include "support/log_errors.h"
#include "support/temp_folder.h"

namespace korvalin::balance {
namespace {

using test::LogErrorCheck;
using test::TempFolder;

struct ShoppingTest : ::testing::Test {
    TempFolder folder;
    Game game{KORVALIN_GAME_ASSETS, folder.path(), 1};
    LogErrorCheck log_errors;
    ShoppingTest() { game.engine().log().set_echo(false); }
    void TearDown() override { log_errors.check(game.engine().log()); }
    SaveStore& store() { return game.store(); }
    int coins() { return store().ReadInt(keys::Coin); }
};

TEST_F(ShoppingTest, WideBuysTheFirstFloorThenItsWeaponAndSavesUpForTheNext) {
    const Strategy& wide = *find_strategy("wide");
    store().WriteInt(keys::Coin, 149);
    EXPECT_EQ(go_shopping(game.engine(), store(), wide), 100) << "the first floor costs 100; its weapon (50) waits";
    EXPECT_EQ(store().ReadInt(keys::Etagen), 1);
    EXPECT_FALSE(store().Exists(keys::Waffe(1)));
    EXPECT_EQ(coins(), 49);

    store().WriteInt(keys::Coin, 349);
    EXPECT_EQ(go_shopping(game.engine(), store(), wide), 50)
        << "kind 1 for the new floor; the second floor (300) waits";
    EXPECT_EQ(store().ReadInt(keys::Waffe(1)), 1);
    EXPECT_EQ(store().ReadInt(keys::Etagen), 1);
    EXPECT_EQ(coins(), 299);
}

TEST_F(ShoppingTest, ItemsUpgradesTheHealInTheItemShopWhereTheBalanceMustExceedThePrice) {
    const Strategy& items = *find_strategy("items");
    // Floor (100) and its weapon (50) first; then the heal's first step (150),
    // which the shop sells only to a balance above its price.
    store().WriteInt(keys::Coin, 300);
    EXPECT_EQ(go_shopping(game.engine(), store(), items), 150);
    EXPECT_FALSE(store().Exists(keys::ItemUpgrade("1")));
    store().WriteInt(keys::Coin, 151);
    EXPECT_EQ(go_shopping(game.engine(), store(), items), 150);
    EXPECT_FLOAT_EQ(store().ReadFloat(keys::ItemUpgrade("1")), 0.2f);
}

TEST_F(ShoppingTest, DeepRaisesTheGroundFloorBeforeBuyingFloors) {
    // Kind 2 (150), stone (150), kind 3 (250), copper (225): 775 coins.
    store().WriteInt(keys::Coin, 775);
    EXPECT_EQ(go_shopping(game.engine(), store(), *find_strategy("deep")), 775);
    EXPECT_EQ(store().ReadInt(keys::Waffe(0)), 3);
    EXPECT_EQ(store().ReadInt(keys::WaffeBuy(2, 0)), 2) << "kind 2 stays bought when kind 3 is mounted";
    EXPECT_EQ(store().ReadInt(keys::Upgrade(0)), 2);
    EXPECT_FALSE(store().Exists(keys::Etagen)) << "no coin left for the first floor";
}

// The heroes player fills his item bar through the item page: a third slot
// and fire in it; a character once his stars allow it (passed over until
// then, not saved up for), and items only that character can use, into the
// slot the wish names when the bar is full.
TEST_F(ShoppingTest, HeroesBuysBarSlotsItemsAndCharactersAsTheirStarsAllow) {
    const Strategy& heroes = *find_strategy("heroes");
    // Floor (100), its weapon (50), the third slot (100), then fire (300),
    // which the card sells only to a balance above its price.
    store().WriteInt(keys::Coin, 550);
    EXPECT_EQ(go_shopping(game.engine(), store(), heroes), 250);
    EXPECT_EQ(store().ReadInt(keys::SlotI1), 1);
    EXPECT_FALSE(store().Exists(keys::ItemBought(3)));
    store().WriteInt(keys::Coin, 301);
    EXPECT_EQ(go_shopping(game.engine(), store(), heroes), 300);
    EXPECT_EQ(store().ReadInt(keys::ItemSelected(3)), 3) << "fire in the third slot";

    // Rich, with 35 stars: the Crow and lightning (fourth slot), but not the
    // Dark demon (100 stars) nor the tornado that he alone of the two can use.
    store().WriteInt(keys::Coin, 2'000'000);
    store().WriteInt(keys::Star, 35);
    go_shopping(game.engine(), store(), heroes);
    EXPECT_EQ(store().ReadInt(keys::Character), 5);
    EXPECT_EQ(store().ReadInt(keys::SlotI2), 1);
    EXPECT_EQ(store().ReadInt(keys::ItemSelected(4)), 6) << "lightning in the fourth slot";
    EXPECT_FALSE(store().Exists(keys::CharacterState(8)));
    EXPECT_TRUE(store().Exists(keys::WaffeBuy(8, 4))) << "the wishes below them were bought meanwhile";

    store().WriteInt(keys::Star, 100);
    go_shopping(game.engine(), store(), heroes);
    EXPECT_EQ(store().ReadInt(keys::Character), 8);
    EXPECT_EQ(store().ReadInt(keys::ItemSelected(2)), 5) << "the tornado in place of the shield, the bar being full";
    EXPECT_EQ(store().ReadInt(keys::ItemSelected(3)), 3);
    EXPECT_EQ(store().ReadInt(keys::ItemSelected(4)), 6);
}

}  // namespace
}  // namespace korvalin::balance
