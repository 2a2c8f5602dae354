/*
 * Looks up shop entries and replaces unusable stored values with a fallback, logging each distinct
 * message through warn_once. character_entry does no range check, so a stored number has to pass
 * usable_character before it selects an entry.
 */
#include "shop/character_table.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "progress/keys.h"

namespace korvalin {

const CharacterEntry& character_entry(int character) { return kCharacters[static_cast<std::size_t>(character - 1)]; }

std::string character_state_key(int character) {
    return character == kChristmasEdition ? std::string(keys::B7WE) : keys::CharacterState(character);
}

// Character 6 costs 550 with above_price set, so 550 coins fail and 551 pass. Character 7 accepts
// exactly 700 coins, but 74 stars still fail its threshold of 75.
bool can_buy(int character, int coins, int stars) {
    const CharacterEntry& c = character_entry(character);
    const bool rich = c.above_price ? coins > c.price : coins >= c.price;
    return rich && stars >= c.stars;
}

void warn_once(Log& log, const std::string& text) {
    if (!log.contains(text)) log.warning(text);
}

int usable_character(Log& log, int stored) {
    if (stored >= kFirstCharacter && stored <= kCharacterCount) return stored;
    warn_once(log, fmt::format("stored {} {} is no character (1 to {}); using character 1", keys::Character, stored,
                               kCharacterCount));
    return kFirstCharacter;
}

int usable_state(Log& log, std::string_view owner, std::string_view key, int stored, int fallback) {
    if (stored >= kNotOwned && stored <= kOwnedIdle) return stored;
    warn_once(log,
              fmt::format("{}: stored {} {} is no purchase state (0 to 2); using {}", owner, key, stored, fallback));
    return fallback;
}

}  // namespace korvalin
