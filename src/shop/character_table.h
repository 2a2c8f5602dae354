#pragma once
// The eleven characters of the shop: 1 to 10 and, as number 11, the Christmas
// edition of character 7. Prices, star thresholds and state keys, and the
// checks every reader of "Character" and the state keys uses.
#include <array>
#include <string>
#include <string_view>

namespace korvalin {

class Log;

inline constexpr int kCharacterCount = 11;
inline constexpr int kFirstCharacter = 1;
inline constexpr int kChristmasEdition = 11;  // the Christmas edition of character 7

// Purchase state of a character (or an item): not owned, owned and in use,
// owned and not in use.
enum OwnState : int { kNotOwned = 0, kInUse = 1, kOwnedIdle = 2 };

struct CharacterEntry {
    int price;         // coins; 0 for the character owned from the start
    int stars;         // the star total needed
    bool above_price;  // the balance must exceed the price, not only reach it
};

// Entry c - 1 for character c.
inline constexpr std::array<CharacterEntry, kCharacterCount> kCharacters{{
    {0, 0, false},       // 1: owned from the start
    {100, 10, false},    // 2: Goblin
    {200, 15, false},    // 3
    {300, 25, false},    // 4: Gold knight
    {450, 35, false},    // 5: Crow
    {550, 50, true},     // 6: Ice-troll, 551 coins or more
    {700, 75, false},    // 7
    {900, 100, false},   // 8: Dark demon
    {1250, 120, false},  // 9: Wizard
    {1500, 130, false},  // 10
    {800, 90, false},    // 11: the Christmas edition of 7
}};

const CharacterEntry& character_entry(int character);  // character 1 to 11
std::string character_state_key(int character);        // "B<c>C", or "B7WE" for 11
bool can_buy(int character, int coins, int stars);

// A stored "Character" outside 1 to 11 reads as character 1, with one warning
// for all its readers.
int usable_character(Log& log, int stored);
// A stored purchase state outside 0 to 2 reads as `fallback`, with one warning.
int usable_state(Log& log, std::string_view owner, std::string_view key, int stored, int fallback);

// Writes a warning unless the log already holds the same line: a bad stored
// value read by several components of one page is reported once.
void warn_once(Log& log, const std::string& text);

}  // namespace korvalin
