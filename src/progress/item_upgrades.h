#pragma once
// The item upgrade levels: eleven entries, each a float from 0 to 1 in five
// steps of 0.2, with its level key, price key and price step. The shop sells
// them; battle components read the levels when a level starts.
#include <array>
#include <string>
#include <string_view>

namespace korvalin {

class Log;
class SaveStore;

struct ItemUpgradeEntry {
    std::string_view operation;  // the shop's buy operation
    std::string_view id;         // "Item" + id + "Upgrade", "ItemUpgradePreis" + id
    int price_step;              // added to the price after each purchase
};

inline constexpr int kUpgradeSteps = 5;
inline constexpr std::array<ItemUpgradeEntry, 11> kItemUpgrades{{
    {"Upgrade1", "1", 100},    // Heal: hit points per heal
    {"Upgrade2", "2", 100},    // Shield: how long it stands
    {"Upgrade3", "3", 100},    // Freeze: how long it holds
    {"Upgrade4a", "4", 125},   // Fire: damage
    {"Upgrade4b", "5", 100},   // Fire: how long it burns
    {"Upgrade5a", "6a", 125},  // Poison: damage
    {"Upgrade5b", "6b", 100},  // Poison: how long the cloud stays
    {"Upgrade6", "7", 150},    // Tornado: damage
    {"Upgrade7", "8", 175},    // Lightning: damage
    {"Upgrade8a", "9a", 200},  // Komet: damage per comet
    {"Upgrade8b", "9b", 175},  // Komet: how long the shower lasts
}};

// An upgrade level as battle uses it: the stored value under `key` if it
// exists (else `fallback`), kept within 0 to 1. A stored value outside that
// range (or not a number) is used clamped, with one warning per key and value.
float upgrade_level(const SaveStore& store, Log& log, std::string_view key, float fallback);

}  // namespace korvalin
