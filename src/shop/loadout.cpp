/*
 * Holds the rules of the item bar: which characters an item suits, how stored slots become a valid
 * bar, and which slots may be used. The functions keep no state; callers pass in the store or the
 * values already read. `read_slots` and `read_slot_flags` supply what `first_free_slot` needs to
 * find a place for an item.
 */
#include "shop/loadout.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shop/character_table.h"

namespace korvalin {

namespace {

// Bit c set: the item works with character c.
constexpr unsigned with(std::initializer_list<int> characters) {
    unsigned mask = 0;
    for (int c : characters) mask |= 1u << c;
    return mask;
}
constexpr unsigned kEveryone = with({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});

// The order is the item index. An entry left out at the end would be 0, an item that works with
// nobody.
constexpr std::array<unsigned, kItemKinds> kWorksWith{
    kEveryone,                           // Heal
    kEveryone,                           // Shield
    with({1, 3, 6, 7, 11}),              // Freeze
    with({1, 2, 3, 4, 5, 7, 8, 9, 10}),  // Fire
    with({2, 5, 7, 8, 9, 10, 11}),       // Poison
    with({4, 6, 8, 9, 10}),              // Tornado
    with({5, 6, 7, 8, 9, 10}),           // Lightning
    with({10}),                          // Komet
    with({11}),                          // Geschenk
};

}  // namespace

bool item_works_with(int index, int character) {
    if (index < 0 || index >= kItemKinds || character < 1 || character > kCharacterCount) return false;
    // Freeze has mask 2250: shifted by 6 it gives 35, which is odd, so character 6 fits; shifted
    // by 2 it gives 562, so character 2 does not.
    return (kWorksWith[static_cast<std::size_t>(index)] >> character) & 1u;
}

void read_slots(SaveStore& store, Log& log, BarSlots& slots, bool seed) {
    // Ascending order matters, since each slot is compared with lower ones already corrected.
    // Stored 1, 99, 5, 5 reads as 1, 10, 5, 10: the 99 falls back to default 1, which slot 1
    // already holds.
    for (int slot = 1; slot <= kBarSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot - 1);
        const std::string key = keys::ItemSelected(slot);
        if (seed) slots[at] = seed_int(store, key, kDefaultSlots[at]);
        else read_into(store, key, slots[at]);
        if (slots[at] < 0 || slots[at] > kLastSlotValue) {
            warn_once(log, fmt::format("item bar: stored {} {} is outside 0 to {}; using {}", key, slots[at],
                                       kLastSlotValue, kDefaultSlots[at]));
            slots[at] = kDefaultSlots[at];
        }
        for (std::size_t lower = 0; lower < at; ++lower) {
            if (slots[at] == kEmptySlot || slots[lower] != slots[at]) continue;
            warn_once(log,
                      fmt::format("item bar: stored {} holds item {} a lower slot already holds; using it as empty",
                                  key, slots[at]));
            slots[at] = kEmptySlot;
        }
    }
}

std::array<bool, 2> read_slot_flags(const SaveStore& store) {
    return {read_or(store, keys::SlotI1, 0) == 1, read_or(store, keys::SlotI2, 0) == 1};
}

bool slot_open(int slot, const std::array<bool, 2>& bought) {
    if (slot == 1 || slot == 2) return true;
    if (slot == 3 || slot == 4) return bought[static_cast<std::size_t>(slot - 3)];
    return false;
}

int first_free_slot(const BarSlots& slots, const std::array<bool, 2>& bought) {
    // An empty but locked slot is passed over: with 0, 1, 10, 10 and only slot 4 bought the result
    // is 4, and with neither bought it is 0.
    for (int slot = 1; slot <= kBarSlots; ++slot)
        if (slots[static_cast<std::size_t>(slot - 1)] == kEmptySlot && slot_open(slot, bought)) return slot;
    return 0;
}

}  // namespace korvalin
