#pragma once
// Every save key of the game, in one place. Fixed keys are constants; composed
// keys are a prefix followed by plain decimal numbers ("Upgrade" + floor 2 is
// "Upgrade2"). Each entry notes the value's type and meaning. Components use
// these names, never a key literal of their own.
#include <string>
#include <string_view>

namespace korvalin::keys {

namespace detail {
// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about adding two temporary strings.
inline std::string compose(std::string_view prefix, int a) {
    std::string key(prefix);
    key += std::to_string(a);
    return key;
}
inline std::string compose(std::string_view prefix, int a, int b) {
    std::string key = compose(prefix, a);
    key += std::to_string(b);
    return key;
}
}  // namespace detail

// --- Wallet and level progress ---
inline constexpr std::string_view Coin = "Coin";                // int: coin balance
inline constexpr std::string_view Star = "Star";                // int: total stars earned
inline constexpr std::string_view CoinsAnfang = "CoinsAnfang";  // bool: the first-run grant was made
inline constexpr std::string_view Level = "Level";  // int: highest level won; levels up to Level + 1 are open
inline std::string Stars(int level) { return detail::compose("Stars", level); }  // int 1-3: best stars of a level

// --- The player's tower, written by the builder ---
inline constexpr std::string_view Etagen = "Etagen";  // int 0-4: floors bought beyond the ground floor
inline std::string Upgrade(int floor) { return detail::compose("Upgrade", floor); }  // int 0-7: material level
inline std::string Waffe(int floor) { return detail::compose("Waffe", floor); }      // int 1-8: mounted weapon kind
// int: purchase state of a weapon kind on a floor (0 not bought, 1 mounted, 2 bought and not mounted)
inline std::string WaffeBuy(int kind, int floor) { return detail::compose("WaffeBuy", kind, floor); }
inline std::string WaffeStats1(int floor) { return detail::compose("WaffeStats1", floor); }  // float: stat bar base
inline std::string WaffeStats2(int floor) { return detail::compose("WaffeStats2", floor); }
inline std::string WaffeStats3(int floor) { return detail::compose("WaffeStats3", floor); }
inline std::string Fillamount1(int floor) {
    return detail::compose("Fillamount1", floor);
}  // float 0-1: stat upgrade fill
inline std::string Fillamount2(int floor) { return detail::compose("Fillamount2", floor); }
inline std::string Fillamount3(int floor) { return detail::compose("Fillamount3", floor); }
inline std::string Upgrade1Kosten(int floor) {
    return detail::compose("Upgrade1Kosten", floor);
}  // int: next upgrade price
inline std::string Upgrade2Kosten(int floor) { return detail::compose("Upgrade2Kosten", floor); }
inline std::string Upgrade3Kosten(int floor) { return detail::compose("Upgrade3Kosten", floor); }
inline std::string Shoottime(int floor) {
    return detail::compose("Shoottime", floor);
}  // float: base seconds between shots
inline std::string Fillamount(int id) { return detail::compose("Fillamount", id); }  // float: a stand-alone upgrade bar
inline constexpr std::string_view Geschenke = "Geschenke";                           // int: hidden gifts found

// --- Battle scratch keys of the running level, one per slot ---
inline std::string WaffeS(int slot) { return detail::compose("WaffeS", slot); }       // int: weapon kind in this level
inline std::string Schiessen(int slot) { return detail::compose("Schießen", slot); }  // bool: the slot is shooting
inline std::string Name(int slot) { return detail::compose("Name", slot); }           // text: targeted enemy floor

// --- Items ---
// float 0-1: upgrade level of one item effect; id is "1".."5", "6a", "6b", "7", "8", "9a", "9b"
inline std::string ItemUpgrade(std::string_view id) { return "Item" + std::string(id) + "Upgrade"; }
inline std::string ItemUpgradePreis(std::string_view id) {
    return "ItemUpgradePreis" + std::string(id);
}  // int: next price
inline std::string ItemSelected(int slot) {
    return detail::compose("ItemSelected", slot);
}  // int: item in bar slot 1-4, 10 empty
inline constexpr std::string_view SlotI1 = "SlotI1";  // int: 1 once the third bar slot was bought
inline constexpr std::string_view SlotI2 = "SlotI2";  // int: 1 once the fourth bar slot was bought
inline std::string ItemBought(int item) {
    return detail::compose("ItemBought", item);
}  // int: purchase state of an item
inline constexpr std::string_view ItemReplace = "ItemReplace";  // int: item chosen to replace another in the bar

// --- Characters ---
inline constexpr std::string_view Character = "Character";  // int 1-10, 11 the Christmas edition of 7
inline std::string CharacterState(int character) {          // int: purchase state
    std::string key = detail::compose("B", character);
    key += 'C';
    return key;
}
inline constexpr std::string_view B7WE = "B7WE";  // int: purchase state of the Christmas edition

// --- Quests, daily streak, gifts and reminders ---
inline std::string Quest(int line) { return detail::compose("Quest", line); }  // int: stage of quest line 1-5
inline constexpr std::string_view QuestWE = "QuestWE";                         // int: stage of the seasonal quest line
inline constexpr std::string_view SocialMediaQuest = "SocialMediaQuest";       // bool: a maker's page was opened
inline constexpr std::string_view Day2 = "Day2";              // int: day of month last counted for the streak
inline constexpr std::string_view Month2 = "Month2";          // int: its month
inline constexpr std::string_view DaysInARow = "DaysInARow";  // int: consecutive days counted
inline constexpr std::string_view Day = "Day";                // int: day of month the daily gift was last opened
inline constexpr std::string_view Month = "Month";            // int: its month
inline constexpr std::string_view DayN = "DayN";              // int: day of month the last reminder was scheduled
inline constexpr std::string_view MonthN = "MonthN";          // int: its month

// --- Sound settings ---
inline constexpr std::string_view Volume = "Volume";          // float 0-1: master volume
inline constexpr std::string_view SliderVol = "SliderVol";    // float: last master volume above 0.1
inline constexpr std::string_view Mute = "Mute";              // int: 1 muted
inline constexpr std::string_view MusicVol = "MusicVol";      // float 0-1: music volume
inline constexpr std::string_view slideMusic = "slideMusic";  // float: last music volume above 0.1
inline constexpr std::string_view MuteMusic = "MuteMusic";    // int: 1 music muted

// --- Shell, tutorial and multiplayer ---
inline constexpr std::string_view Tutorial = "Tutorial";  // bool: the tutorial was finished
inline constexpr std::string_view New = "New";            // bool: the what's-new panel was shown
inline constexpr std::string_view PlayerName = "Name";    // text: the player's name shown to the opponent

}  // namespace korvalin::keys
