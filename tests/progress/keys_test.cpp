// The save keys are the contract with every save file already on a phone:
// each one keeps its exact text, composed keys their plain decimal numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/keys.h"

namespace korvalin {
namespace {

// Pins the text of the save keys by comparing them with literals written out in full, so a renamed
// or reformatted key fails here before it can lose a player's stored value. Constants are checked
// from a table, numbered keys call by call, and item keys through three lists read in step. The
// expected texts are deliberately not built from the key functions or their parts, since they
// would then change along with the code.
TEST(SaveKeys, FixedKeysKeepTheirExactText) {
    // Constant and text read the same except for PlayerName, which is stored as "Name". Renaming a
    // constant is harmless as long as the text on the right stays.
    const std::vector<std::pair<std::string_view, std::string_view>> fixed = {
        {keys::Coin, "Coin"},
        {keys::Star, "Star"},
        {keys::CoinsAnfang, "CoinsAnfang"},
        {keys::Level, "Level"},
        {keys::Etagen, "Etagen"},
        {keys::Geschenke, "Geschenke"},
        {keys::SlotI1, "SlotI1"},
        {keys::SlotI2, "SlotI2"},
        {keys::ItemReplace, "ItemReplace"},
        {keys::Character, "Character"},
        {keys::B7WE, "B7WE"},
        {keys::QuestWE, "QuestWE"},
        {keys::SocialMediaQuest, "SocialMediaQuest"},
        {keys::Day2, "Day2"},
        {keys::Month2, "Month2"},
        {keys::DaysInARow, "DaysInARow"},
        {keys::Day, "Day"},
        {keys::Month, "Month"},
        {keys::DayN, "DayN"},
        {keys::MonthN, "MonthN"},
        {keys::Volume, "Volume"},
        {keys::SliderVol, "SliderVol"},
        {keys::Mute, "Mute"},
        {keys::MusicVol, "MusicVol"},
        {keys::slideMusic, "slideMusic"},
        {keys::MuteMusic, "MuteMusic"},
        {keys::Tutorial, "Tutorial"},
        {keys::New, "New"},
        {keys::PlayerName, "Name"},
    };
    for (const auto& [key, text] : fixed) EXPECT_EQ(key, text);
}

// Numbers are joined without separator or padding, so the two indices 8 and 4 end as "84". Such a
// key stays unambiguous only while the indices are small: 1 with 10 would read the same as 11 with
// 0. In the Kosten keys one number belongs to the fixed part and the argument comes last.
TEST(SaveKeys, ComposedKeysAppendPlainDecimalNumbers) {
    EXPECT_EQ(keys::Stars(1), "Stars1");
    EXPECT_EQ(keys::Stars(50), "Stars50");
    EXPECT_EQ(keys::Upgrade(0), "Upgrade0");
    EXPECT_EQ(keys::Waffe(4), "Waffe4");
    EXPECT_EQ(keys::WaffeBuy(1, 0), "WaffeBuy10");
    EXPECT_EQ(keys::WaffeBuy(8, 4), "WaffeBuy84");
    EXPECT_EQ(keys::WaffeStats1(2), "WaffeStats12");
    EXPECT_EQ(keys::WaffeStats2(2), "WaffeStats22");
    EXPECT_EQ(keys::WaffeStats3(2), "WaffeStats32");
    EXPECT_EQ(keys::Fillamount1(3), "Fillamount13");
    EXPECT_EQ(keys::Fillamount2(3), "Fillamount23");
    EXPECT_EQ(keys::Fillamount3(3), "Fillamount33");
    EXPECT_EQ(keys::Upgrade1Kosten(1), "Upgrade1Kosten1");
    EXPECT_EQ(keys::Upgrade2Kosten(1), "Upgrade2Kosten1");
    EXPECT_EQ(keys::Upgrade3Kosten(1), "Upgrade3Kosten1");
    EXPECT_EQ(keys::Shoottime(0), "Shoottime0");
    EXPECT_EQ(keys::Fillamount(7), "Fillamount7");
    // The battle keys of the running level, one per slot 0 to 5.
    EXPECT_EQ(keys::WaffeS(5), "WaffeS5");
    // The stored text has an ß where the function name has ss. It lies outside ASCII, so changing
    // this file's encoding would change the expected bytes.
    EXPECT_EQ(keys::Schiessen(0), "Schießen0");
    EXPECT_EQ(keys::Name(1), "Name1");
    // The numbered key and the player's name differ only by the digit, so dropping the number
    // would overwrite the name.
    EXPECT_NE(keys::Name(1), keys::PlayerName);
    // Items, bar slots and characters.
    EXPECT_EQ(keys::ItemSelected(1), "ItemSelected1");
    EXPECT_EQ(keys::ItemSelected(4), "ItemSelected4");
    EXPECT_EQ(keys::ItemBought(0), "ItemBought0");
    EXPECT_EQ(keys::ItemBought(8), "ItemBought8");
    // Here the number stands between two letters instead of at the end.
    EXPECT_EQ(keys::CharacterState(1), "B1C");
    EXPECT_EQ(keys::CharacterState(10), "B10C");
    EXPECT_EQ(keys::Quest(1), "Quest1");
    EXPECT_EQ(keys::Quest(5), "Quest5");
}

TEST(SaveKeys, EveryItemEffectHasItsUpgradeAndPriceKey) {
    // Ids are text because 6 and 9 are split into a and b.
    const std::vector<std::string> ids = {"1", "2", "3", "4", "5", "6a", "6b", "7", "8", "9a", "9b"};
    const std::vector<std::string> upgrades = {"Item1Upgrade", "Item2Upgrade",  "Item3Upgrade",  "Item4Upgrade",
                                               "Item5Upgrade", "Item6aUpgrade", "Item6bUpgrade", "Item7Upgrade",
                                               "Item8Upgrade", "Item9aUpgrade", "Item9bUpgrade"};
    const std::vector<std::string> prices = {"ItemUpgradePreis1",  "ItemUpgradePreis2", "ItemUpgradePreis3",
                                             "ItemUpgradePreis4",  "ItemUpgradePreis5", "ItemUpgradePreis6a",
                                             "ItemUpgradePreis6b", "ItemUpgradePreis7", "ItemUpgradePreis8",
                                             "ItemUpgradePreis9a", "ItemUpgradePreis9b"};
    // The three lists are matched by position and the loop runs over ids, so a new item needs an
    // entry at the same place in each. The id sits inside the upgrade key but at the end of the
    // price key.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(keys::ItemUpgrade(ids[i]), upgrades[i]);
        EXPECT_EQ(keys::ItemUpgradePreis(ids[i]), prices[i]);
    }
}

}  // namespace
}  // namespace korvalin
