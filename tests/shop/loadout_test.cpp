// The item page as the Builder scene has it: which character each item
// works with, buying and placing items in the bar, the replacement panel,
// cards after a character change, the slot panel and stored slots that do
// not fit.
#include <gtest/gtest.h>

#include <set>

#include "platform/media/controls.h"
#include "shop/character_items.h"
#include "shop/liste_select.h"
#include "shop/loadout.h"
#include "shop_page_fixture.h"

namespace korvalin {
namespace {

using test::ShopPageTest;

TEST(ItemCompatibility, EachItemWorksWithItsCharactersOnly) {
    const std::set<int> everyone{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::set<int> table[kItemKinds] = {
        everyone,                      // Heal
        everyone,                      // Shield
        {1, 3, 6, 7, 11},              // Freeze
        {1, 2, 3, 4, 5, 7, 8, 9, 10},  // Fire
        {2, 5, 7, 8, 9, 10, 11},       // Poison
        {4, 6, 8, 9, 10},              // Tornado
        {5, 6, 7, 8, 9, 10},           // Lightning
        {10},                          // Komet
        {11},                          // Geschenk
    };
    for (int item = 0; item < kItemKinds; ++item)
        for (int c = 0; c <= 12; ++c)
            EXPECT_EQ(item_works_with(item, c), table[item].count(c) == 1) << "item " << item << ", character " << c;
    EXPECT_FALSE(item_works_with(-1, 1));
    EXPECT_FALSE(item_works_with(kItemKinds, 1));
    EXPECT_FALSE(item_works_with(kEmptySlot, 1));
}

TEST(FirstFreeSlot, SkipsFilledAndLockedSlots) {
    EXPECT_EQ(first_free_slot({0, 1, 10, 10}, {false, false}), 0);
    EXPECT_EQ(first_free_slot({0, 1, 10, 10}, {true, false}), 3);
    EXPECT_EQ(first_free_slot({0, 1, 3, 10}, {true, false}), 0);
    EXPECT_EQ(first_free_slot({0, 1, 3, 10}, {true, true}), 4);
    EXPECT_EQ(first_free_slot({10, 1, 10, 10}, {false, false}), 1);
}

class LoadoutTest : public ShopPageTest {
protected:
    static std::string card_path(int item) { return "ItemSeite/Karten/K" + std::to_string(item); }
    CharacterItems& card(int item) { return component<CharacterItems>(card_path(item)); }
    ListeSelect& slots() { return component<ListeSelect>("ItemSeite/Leiste"); }
    bool shown(int item, const std::string& part) { return active(card_path(item) + "/" + part); }
    int slot(int n) { return stored(keys::ItemSelected(n)); }
};

TEST_F(LoadoutTest, AFreshSaveHasHealAndShieldPlaced) {
    open("Items");
    EXPECT_EQ(slot(1), 0);
    EXPECT_EQ(slot(2), 1);
    EXPECT_EQ(slot(3), 10);
    EXPECT_EQ(slot(4), 10);
    EXPECT_EQ(stored(keys::ItemBought(0)), 1);
    EXPECT_EQ(stored(keys::ItemBought(1)), 1);
    EXPECT_FALSE(store().Exists(keys::ItemBought(2)));
    EXPECT_TRUE(shown(1, "ImBalken"));
    EXPECT_FALSE(shown(1, "Kaufen"));
    EXPECT_TRUE(shown(3, "Kaufen"));
    // Character 1 can use Freeze but not the comet shower.
    EXPECT_TRUE(shown(3, "Passt/Haken"));
    EXPECT_TRUE(shown(8, "Passt/Kreuz"));
    EXPECT_FALSE(shown(8, "Passt/Haken"));
}

TEST_F(LoadoutTest, ABalanceEqualToThePriceBuysASlotButNoItem) {
    store().WriteInt(keys::Coin, 250);  // Freeze costs 250 on its card
    open("Items");
    card(3).BuyItem_();
    EXPECT_EQ(stored(keys::Coin), 250);
    EXPECT_FALSE(store().Exists(keys::ItemBought(2)));
    // Slot 3 costs 100, shown as "100$"; exactly 100 is enough.
    store().WriteInt(keys::Coin, 100);
    slots().Liste3();
    EXPECT_EQ(component<Text>("ItemSeite/Leiste/Freischalten/Preis").text, "100$");
    EXPECT_TRUE(active("ItemSeite/Leiste/Freischalten"));
    slots().Buy1();
    EXPECT_EQ(stored(keys::Coin), 0);
    EXPECT_EQ(stored(keys::SlotI1), 1);
    EXPECT_FALSE(active("ItemSeite/Leiste/Plaetze/Platz3/Schloss"));
    EXPECT_FALSE(active("ItemSeite/Leiste/Freischalten"));
    // A bought slot is not sold again.
    store().WriteInt(keys::Coin, 500);
    slots().Buy1();
    EXPECT_EQ(stored(keys::Coin), 500);
    // With one coin more than its price, Freeze is bought and goes to the new slot.
    store().WriteInt(keys::Coin, 251);
    card(3).Updaten();
    card(3).BuyItem_();
    EXPECT_EQ(stored(keys::Coin), 1);
    EXPECT_EQ(slot(3), 2);
    EXPECT_EQ(stored(keys::ItemBought(2)), 1);
    EXPECT_TRUE(shown(3, "ImBalken"));
}

TEST_F(LoadoutTest, AFullBarOpensTheReplacementPanelAndTheChosenSlotTakesTheItem) {
    store().WriteInt(keys::Coin, 1000);
    open("Items");
    card(4).BuyItem_();  // Fire, 300
    EXPECT_EQ(stored(keys::Coin), 700);
    EXPECT_EQ(stored(keys::ItemBought(3)), 2);
    EXPECT_EQ(slot(1), 0);
    EXPECT_EQ(slot(2), 1);
    EXPECT_TRUE(shown(4, "Ersetzen"));
    EXPECT_TRUE(shown(4, "Einsetzen"));
    EXPECT_FALSE(shown(4, "Kaufen"));
    // A locked slot takes nothing; slot 2 does.
    card(4).I3();
    card(4).Replace_();
    EXPECT_EQ(slot(3), 10);
    card(4).I2();
    EXPECT_EQ(component<Image>(card_path(4) + "/Ersetzen/Plaetze/Platz2").color, (Color{49, 204, 38, 255}));
    card(4).Replace_();
    EXPECT_EQ(slot(2), 3);
    EXPECT_EQ(stored(keys::ItemReplace), 3);
    EXPECT_EQ(stored(keys::ItemBought(3)), 1);
    EXPECT_FALSE(shown(4, "Ersetzen"));
    // The slot panel shows the new item in the slot chosen there.
    slots().Auswahl();
    slots().Liste2();
    slots().Replace();
    EXPECT_TRUE(active("ItemSeite/Leiste/Plaetze/Platz2/Icons/Fire"));
    EXPECT_FALSE(active("ItemSeite/Leiste/Plaetze/Platz2/Icons/Shield"));
    // The Shield card sees it is out of the bar the next time it refreshes.
    card(2).Updaten();
    EXPECT_EQ(stored(keys::ItemBought(1)), 2);
    EXPECT_TRUE(shown(2, "Einsetzen"));
}

TEST_F(LoadoutTest, ACardAfterACharacterChangeTakesItsItemOutOfTheBar) {
    store().WriteInt(keys::Coin, 5000);
    store().WriteInt(keys::Character, 10);
    store().WriteInt(keys::ItemSelected(1), 10);
    open("Items");
    card(8).BuyItem_();  // Komet, character 10 only
    EXPECT_EQ(slot(1), 7);
    // Back on the character page, character 1 is chosen.
    store().WriteInt(keys::Character, 1);
    card(8).Auswahl();  // opening the card
    EXPECT_EQ(card(8).Ja, 1);
    // Opening still works with what the card last read; a refresh reads the new character.
    card(8).Auswahl();
    card(8).Updaten();
    EXPECT_FALSE(card(8).works());
    EXPECT_EQ(slot(1), 10) << "a refresh leaves the slot empty";
    EXPECT_EQ(card(8).BuyItem, 2);
    EXPECT_TRUE(shown(8, "Passt/Kreuz"));
    EXPECT_TRUE(shown(8, "Passt/Helden/Held1"));
    EXPECT_FALSE(shown(8, "Passt/Helden/Held10"));
    EXPECT_TRUE(shown(8, "Einsetzen"));
    // It can no longer be put back.
    card(8).SelectItem_();
    EXPECT_EQ(slot(1), 10);
}

TEST_F(LoadoutTest, OpeningAnIncompatiblePlacedCardErasesItsSlotKey) {
    store().WriteInt(keys::Coin, 5000);
    store().WriteInt(keys::Character, 10);
    store().WriteInt(keys::ItemSelected(2), 10);
    open("Items");
    card(8).BuyItem_();
    EXPECT_EQ(slot(2), 7);
    // The scene starts again with character 1: the card reads it at start.
    store().WriteInt(keys::Character, 1);
    open("Items");
    // Its start put the item back in the bar's state; opening the card takes it out.
    card(8).Auswahl();
    EXPECT_FALSE(store().Exists(keys::ItemSelected(2)));
    EXPECT_TRUE(shown(8, "Einsetzen"));
    // The next reader seeds the slot's default again: Shield.
    open("Items");
    EXPECT_EQ(slot(2), 1);
}

TEST_F(LoadoutTest, UpdatenOnSlotThreeWritesItEmpty) {
    store().WriteInt(keys::SlotI1, 1);
    store().WriteInt(keys::Character, 5);
    store().WriteInt(keys::ItemSelected(3), 6);  // Lightning, characters 5 to 10
    store().WriteInt(keys::ItemBought(6), 1);
    open("Items");
    EXPECT_TRUE(shown(7, "ImBalken"));
    store().WriteInt(keys::Character, 1);
    card(7).Updaten();
    EXPECT_EQ(slot(3), 10);
    EXPECT_EQ(slot(1), 0);
    EXPECT_EQ(slot(2), 1);
}

TEST_F(LoadoutTest, StoredSlotsOutOfRangeOrDoubledAreReadAsDefaultsAndReportedOnce) {
    store().WriteInt(keys::ItemSelected(1), 42);
    store().WriteInt(keys::ItemSelected(2), -1);
    store().WriteInt(keys::ItemSelected(3), 0);
    store().WriteInt(keys::SlotI1, 1);
    store().WriteInt(keys::ItemBought(4), 7);
    open("Items");
    slots().Auswahl();
    EXPECT_EQ(card(1).AuswahlI, (std::vector<int>{0, 1, 10, 10}));
    EXPECT_EQ(slots().AuswahlI, (std::vector<int>{0, 1, 10, 10}));
    EXPECT_EQ(card(5).BuyItem, 0);
    EXPECT_EQ(log_lines_with("stored ItemSelected1 42 is outside 0 to 10"), 1u);
    EXPECT_EQ(log_lines_with("stored ItemSelected3 holds item 0 a lower slot already holds"), 1u);
    EXPECT_EQ(log_lines_with("stored ItemBought4 7 is no purchase state"), 1u);
    EXPECT_EQ(stored(keys::ItemSelected(1)), 42) << "the store is left as it is";
    EXPECT_TRUE(active("ItemSeite/Leiste/Plaetze/Platz1/Icons/Heal"));
    EXPECT_FALSE(active("ItemSeite/Leiste/Plaetze/Platz3/Icons/Heal"));
    // Selecting an item already in the bar never places it twice.
    card(1).SelectItem_();
    EXPECT_EQ(slot(3), 0) << "unchanged";
}

}  // namespace
}  // namespace korvalin
