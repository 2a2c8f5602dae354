// The item upgrade page as the Builder scene has it: every entry's price
// sequence and level steps, the purchase rule, and stored levels that do not
// fit; and the same levels as battle reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "battle/health.h"
#include "game/game.h"
#include "platform/core/engine.h"
#include "progress/item_upgrades.h"
#include "progress/keys.h"
#include "shop/items_shop.h"
#include "support/scratch_saves.h"

namespace korvalin {
namespace {

// Runs a whole Game on scratch saves, presses the upgrade page's methods directly, and checks the
// save store, the page's fields and its widgets against each other. Levels and prices stored
// before open_shop are what the page starts from, while coins are written between presses and
// count at the next one. The last test carries the same save on into Level1 and reads the heal
// level through a floor's Health.
constexpr float kFrame = 1.0f / 60.0f;

class ItemsShopTest : public ::testing::Test {
protected:
    test::ScratchSaves saves{"korvalin-shop"};
    // Declared after saves because it takes that folder's path; members are destroyed in reverse,
    // so the game goes before the folder does.
    Game game{KORVALIN_GAME_ASSETS, saves.path(), 5};

    ItemsShopTest() { game.engine().log().set_echo(false); }

    // Each call loads Builder afresh, which makes a second call a new visit on the same store. The
    // check is EXPECT_NE because ASSERT_NE needs a function returning void.
    ItemsShop& open_shop() {
        game.engine().scenes().load_now("Builder");
        game.engine().frame(kFrame);
        GameObject* page = game.engine().world().find_any("ItemsShopSeite");
        EXPECT_NE(page, nullptr);
        return *page->get<ItemsShop>();
    }
    SaveStore& store() { return game.store(); }
    int coins() { return store().ReadInt(keys::Coin); }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    std::size_t log_lines_with(const std::string& text) {
        std::size_t n = 0;
        for (const std::string& line : game.engine().log().lines()) n += line.find(text) != std::string::npos;
        return n;
    }
};

// The page's configured start prices, entry by entry.
constexpr std::array<int, 11> kStartPrices{150, 150, 150, 200, 150, 200, 150, 250, 300, 350, 300};

TEST_F(ItemsShopTest, EveryEntryTakesFiveStepsToExactlyOneWithItsPriceSequence) {
    ItemsShop& shop = open_shop();
    for (int e = 0; e < ItemsShop::kEntries; ++e) {
        const ItemUpgradeEntry& entry = kItemUpgrades[static_cast<std::size_t>(e)];
        SCOPED_TRACE(std::string(entry.operation));
        const std::string level_key = keys::ItemUpgrade(entry.id);
        const std::string price_key = keys::ItemUpgradePreis(entry.id);
        int price = kStartPrices[static_cast<std::size_t>(e)];
        EXPECT_EQ(shop.Preis[static_cast<std::size_t>(e)], price);
        for (int step = 1; step <= kUpgradeSteps; ++step) {
            // A balance equal to the price is not enough; one coin more is.
            store().WriteInt(keys::Coin, price);
            shop.buy(e);
            EXPECT_EQ(coins(), price) << "step " << step;
            store().WriteInt(keys::Coin, price + 1);
            shop.buy(e);
            EXPECT_EQ(coins(), 1) << "step " << step;
            price += entry.price_step;
            EXPECT_EQ(store().ReadInt(price_key), price);
            // An exact float comparison, so the stored level must be the very quotient: step 3
            // gives 3 / 5 = 0.6.
            EXPECT_EQ(store().ReadFloat(level_key), static_cast<float>(step) / kUpgradeSteps);
        }
        EXPECT_EQ(store().ReadFloat(level_key), 1.0f);
        // A sixth press changes nothing.
        store().WriteInt(keys::Coin, 100000);
        // The balance is this large so that the full level, not a lack of coins, is what refuses
        // the press.
        shop.buy(e);
        EXPECT_EQ(coins(), 100000);
        EXPECT_EQ(store().ReadInt(price_key), price);
        EXPECT_EQ(shop.fill[static_cast<std::size_t>(e)], 1.0f);
    }
}

TEST_F(ItemsShopTest, PricesAndLevelsComeBackOnTheNextVisitAndShowOnThePage) {
    store().WriteInt(keys::Coin, 5000);
    ItemsShop& first = open_shop();
    // Upgrade7 buys entry 8, so method numbers are not entry indices. The three presses pay 300,
    // 475 and 650, 1425 of the 5000 coins.
    first.Upgrade7();
    first.Upgrade7();
    first.Upgrade7();
    // Three steps of Lightning from 300: 300 + 3 x 175.
    EXPECT_EQ(store().ReadInt("ItemUpgradePreis8"), 825);
    EXPECT_EQ(store().ReadFloat("Item8Upgrade"), 0.6f);
    ItemsShop& again = open_shop();
    EXPECT_EQ(again.Preis[8], 825);
    EXPECT_EQ(again.fill[8], 0.6f);
    GameObject* label = game.engine().world().find_any("ItemsShopSeite/Infos/InfoLightning/Stufe1/Preis");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get<Text>()->text, "825$");
    GameObject* bar = game.engine().world().find_any(
        "ItemsShopSeite/Infos/InfoLightning/Stufe1/Leiste/Fuellung");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->get<Image>()->fillAmount, 0.6f);
    // Buying entry 10 (the comet shower's time) raises only its own price.
    again.Upgrade8b();
    EXPECT_EQ(store().ReadInt("ItemUpgradePreis9b"), 475);
    // Entry 9 was never bought, and its missing key shows that opening the page does not write
    // start prices to the store.
    EXPECT_FALSE(store().Exists("ItemUpgradePreis9a"));
}

TEST_F(ItemsShopTest, TheInfoButtonsShowOnePanelAtATime) {
    ItemsShop& shop = open_shop();
    shop.Item8();
    // Checks every panel, since Item8 has to hide the others as well as show index 7, one below
    // its own number.
    for (int i = 0; i < ItemsShop::kItems; ++i)
        EXPECT_EQ(shop.ItemText[static_cast<std::size_t>(i)]->active_self(), i == 7) << "panel " << i;
    shop.ItemWE();
    EXPECT_TRUE(shop.ItemText[8]->active_self());
    EXPECT_FALSE(shop.ItemText[7]->active_self());
}

// One bad save value: stored is written to the save, used is the level that page and battle must
// work with. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct StoredLevel {
    const char* name;
    float stored;
    float used;
};

class StoredLevelsOutOfRange : public ItemsShopTest, public ::testing::WithParamInterface<StoredLevel> {};

TEST_P(StoredLevelsOutOfRange, AreClampedWhereUsedAndLoggedOnce) {
    // Both keys are written before the page opens: Item8Upgrade is checked on the page,
    // Item1Upgrade in battle.
    store().WriteFloat("Item8Upgrade", GetParam().stored);
    store().WriteFloat("Item1Upgrade", GetParam().stored);
    store().WriteInt(keys::Coin, 5000);
    ItemsShop& shop = open_shop();
    EXPECT_EQ(shop.fill[8], GetParam().used);
    // A level taken as full is not bought further; one taken as 0 is bought from 0.
    shop.Upgrade7();
    // A stored 1.7 counts as full and stays 1.7 in the save; -0.5 and NaN count as 0, so one step
    // stores 0.2. NaN itself is never compared here, which matters because it equals nothing.
    EXPECT_EQ(store().ReadFloat("Item8Upgrade"), GetParam().used >= 1 ? GetParam().stored : 0.2f);

    // In battle: five floors read the heal level, one warning.
    store().WriteInt(keys::Etagen, 4);
    game.engine().scenes().load_now("Level1");
    game.engine().frame(kFrame);
    game.engine().frame(kFrame);
    Health* floor = game.engine().world().find("Tower 5")->get<Health>();
    // Full level gives 1 x 15 + 10 = 25, level 0 gives 10.
    EXPECT_FLOAT_EQ(floor->Heal, GetParam().used * 15 + 10);
    // The log spans the Builder visit and the battle, so the single line must hold across both
    // scenes.
    EXPECT_EQ(log_lines_with("upgrade level Item1Upgrade"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Levels, StoredLevelsOutOfRange,
                         ::testing::Values(StoredLevel{"AboveOne", 1.7f, 1.0f}, StoredLevel{"Negative", -0.5f, 0.0f},
                                           StoredLevel{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0.0f}),
                         [](const ::testing::TestParamInfo<StoredLevel>& each) {
                             return std::string(each.param.name);
                         });

}  // namespace
}  // namespace korvalin
