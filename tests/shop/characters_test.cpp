// The character page as the Builder scene has it: the first visit, prices and
// star thresholds, purchases and selections moving the one selected
// character, and stored values that fit no character or state.
#include <gtest/gtest.h>

#include "platform/media/controls.h"
#include "shop/character_pictures.h"
#include "shop/character_table.h"
#include "shop/charaktere.h"
#include "shop_page_fixture.h"

namespace korvalin {
namespace {

using test::ShopPageTest;

// Reads the page through the scene's object paths and the store, so tests see what a player would:
// which card, buttons and icon are active. Card, list entry and icon numbers are the character
// numbers, counted from 1.
class CharacterPageTest : public ShopPageTest {
protected:
    Charaktere& page() { return component<Charaktere>("CharakterSeite"); }
    std::string card(int c) { return "CharakterSeite/Karten/Karte" + std::to_string(c); }
    bool shown_select(int c) { return active(card(c) + "/Waehlen"); }
    bool shown_selected(int c) { return active(card(c) + "/Gewaehlt"); }
    bool shown_buy(int c) { return active(card(c) + "/Kaufen"); }
    bool icon_shown(int c) { return active("CharakterSeite/Spielt/Icons/Icon" + std::to_string(c)); }
    Color entry_tint(int c) { return component<Image>("CharakterSeite/Liste/Eintrag" + std::to_string(c)).color; }
    // Called before open(), so that the page starts with these amounts.
    void wallet(int coins, int stars) {
        store().WriteInt(keys::Coin, coins);
        store().WriteInt(keys::Star, stars);
    }
};

TEST_F(CharacterPageTest, FirstVisitSelectsCharacterOne) {
    open("Characters");
    EXPECT_EQ(stored(keys::Character), 1);
    // A state of 1 means owned and selected, 2 owned but not selected; a character that was never
    // bought has no stored state.
    EXPECT_EQ(stored("B1C"), 1);
    EXPECT_TRUE(active(card(1)));
    EXPECT_FALSE(active(card(2)));
    EXPECT_TRUE(icon_shown(1));
    EXPECT_TRUE(shown_selected(1));
    EXPECT_EQ(entry_tint(1), (Color{195, 195, 195, 233}));
    // Locked characters wear a lock; their buy control is faded.
    EXPECT_TRUE(active("CharakterSeite/Liste/Eintrag2/Schloss"));
    EXPECT_FALSE(component<Button>(card(2) + "/Kaufen").interactable);
}

// One row of the purchase table: the wallet before, whether the purchase goes through, and the
// coins left. The other expected values follow from `bought`.
struct Purchase {
    const char* name;
    int character;
    int coins, stars;
    bool bought;
    int coins_after;
};

class CharacterPurchase : public CharacterPageTest, public ::testing::WithParamInterface<Purchase> {};

TEST_P(CharacterPurchase, NeedsItsPriceAndStars) {
    const Purchase& p = GetParam();
    wallet(p.coins, p.stars);
    open("Characters");
    page().buy(p.character);
    EXPECT_EQ(stored(keys::Coin), p.coins_after);
    EXPECT_EQ(stored(keys::Star), p.stars) << "stars are not spent";
    // A refused purchase leaves character 1, chosen on the first visit, selected.
    EXPECT_EQ(stored(keys::Character), p.bought ? p.character : 1);
    // The state key appears only with a purchase, so a refusal must not write even a zero.
    EXPECT_EQ(store().Exists(character_state_key(p.character)), p.bought);
    // Buying also selects, which moves character 1 from state 1 to 2.
    EXPECT_EQ(stored("B1C"), p.bought ? 2 : 1);
}

// The rows sit on both sides of each limit. Character 6 costs 550 but needs 551 in the wallet,
// while 2, 10 and 11 can be bought with exactly their price. Star thresholds include their own
// value: 10 stars are enough for character 2, 9 are not.
INSTANTIATE_TEST_SUITE_P(Table, CharacterPurchase,
                         ::testing::Values(Purchase{"SixAtExactly550", 6, 550, 50, false, 550},
                                           Purchase{"SixAt551", 6, 551, 50, true, 1},
                                           Purchase{"TwoWithNineStars", 2, 100, 9, false, 100},
                                           Purchase{"TwoWithTenStars", 2, 100, 10, true, 0},
                                           Purchase{"TenAtExactlyItsPrice", 10, 1500, 130, true, 0},
                                           Purchase{"ChristmasEdition", 11, 800, 90, true, 0},
                                           Purchase{"ChristmasWithTooFewStars", 11, 5000, 89, false, 5000}),
                         test::CaseName{});

TEST_F(CharacterPageTest, BuyingAndSelectingMoveTheOneSelectedCharacter) {
    // Just enough for both purchases below: 200 coins for character 3, then the remaining 800 for
    // the Christmas edition, which also needs the 90 stars.
    wallet(1000, 90);
    open("Characters");
    page().preview(3);
    page().buy(3);
    EXPECT_EQ(stored("B1C"), 2);
    EXPECT_EQ(stored("B3C"), 1);
    EXPECT_EQ(stored(keys::Character), 3);
    EXPECT_TRUE(icon_shown(3));
    EXPECT_FALSE(icon_shown(1));
    EXPECT_TRUE(shown_selected(3));
    EXPECT_FALSE(shown_buy(3));
    // Previewing only turns to a card. Character 3 stays selected, so card 1 offers to be selected
    // until select() is called.
    page().preview(1);
    EXPECT_TRUE(shown_select(1));
    EXPECT_FALSE(shown_selected(1));
    page().select(1);
    EXPECT_EQ(stored("B1C"), 1);
    EXPECT_EQ(stored("B3C"), 2);
    EXPECT_EQ(stored(keys::Character), 1);
    EXPECT_TRUE(shown_selected(1));
    EXPECT_TRUE(shown_select(3));
    // The Christmas edition is number 11 with its own key.
    EXPECT_EQ(stored(keys::Coin), 800);
    page().buy(kChristmasEdition);
    EXPECT_EQ(stored(keys::Character), 11);
    EXPECT_EQ(stored("B7WE"), 1);
    // The purchase takes the selection from character 1, which had it back since select(1).
    EXPECT_EQ(stored("B1C"), 2);
}

// The first visit's setup must not overwrite an existing save: with character 4 selected,
// character 1 keeps state 2 instead of being selected again.
TEST_F(CharacterPageTest, AStoredSecondStateOfCharacterOneStays) {
    store().WriteInt("B1C", 2);
    store().WriteInt("B4C", 1);
    store().WriteInt(keys::Character, 4);
    open("Characters");
    EXPECT_EQ(stored("B1C"), 2);
    page().preview(1);
    EXPECT_TRUE(shown_select(1));
}

TEST_F(CharacterPageTest, StoredValuesThatFitNoCharacterReadAsTheFirstAndAreReportedOnce) {
    store().WriteInt(keys::Character, 42);
    // Both states are out of range but fall back differently: B5 reads as 0, not owned, and B1 as
    // 1.
    store().WriteInt("B5C", 9);
    store().WriteInt("B1C", -3);
    open("Characters");
    EXPECT_EQ(page().Character, 1);
    EXPECT_TRUE(active(card(1)));
    EXPECT_EQ(page().B5, 0);
    EXPECT_EQ(page().B1, 1) << "character 1 is never unowned";
    EXPECT_EQ(log_lines_with("stored Character 42 is no character"), 1u);
    EXPECT_EQ(log_lines_with("stored B5C 9 is no purchase state"), 1u);
    // The item page and a level read the same key the same way, without a second report.
    component<Seiten>("Seiten").Items();
    game.engine().frame(kFrame);
    EXPECT_EQ(log_lines_with("stored Character 42"), 1u);
    EXPECT_TRUE(active("ItemSeite/Karten/K1/Passt/Helden/Held1"));
}

TEST_F(CharacterPageTest, PictureAndIconShowTheSelectedCharacterOrTheFirst) {
    open("Characters");
    GameObject& root = find("CharakterSeite");
    CharacterBild& bild = game.engine().add_component<CharacterBild>(root);
    // Both components are lent the page's own cards and icons, so their effect shows on the
    // objects the helpers look at.
    bild.Charaktere = page().Characters;
    CharacterIcon& icon = game.engine().add_component<CharacterIcon>(root);
    icon.CharacterIcon_ = page().CharacterIcon;
    // Stored after the page opened on character 1, so only the Start() calls below can bring up
    // character 5. They must also hide the first card.
    store().WriteInt(keys::Character, 5);
    bild.Start();
    EXPECT_TRUE(active(card(5)));
    EXPECT_FALSE(active(card(1)));
    icon.Start();
    EXPECT_TRUE(icon_shown(5));
    store().Erase(keys::Character);
    // Clears the 5 left from the first Start(), so the icon shown next comes from the missing key
    // and not from the old value.
    icon.Character = 0;
    icon.Start();
    EXPECT_TRUE(icon_shown(1));
}

}  // namespace
}  // namespace korvalin
