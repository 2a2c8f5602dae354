#pragma once
// The item bar the player takes into battle: four slots holding item indices
// (10 empty), slots 3 and 4 bought separately, and the characters each item
// works with.
#include <array>
#include <string_view>

namespace korvalin {

class Log;
class SaveStore;

inline constexpr int kBarSlots = 4;
inline constexpr int kEmptySlot = 10;
inline constexpr int kItemKinds = 9;  // indices 0 (Heal) to 8 (Geschenk)
inline constexpr int kLastSlotValue = 10;
inline constexpr std::array<int, kBarSlots> kDefaultSlots{0, 1, kEmptySlot, kEmptySlot};

using BarSlots = std::array<int, kBarSlots>;  // entry slot - 1

// Whether item `index` (0-8) works with `character` (1-11).
bool item_works_with(int index, int character);

// Reads the four slots into `slots`. With `seed`, a missing slot key gets its
// default written; without, a missing key keeps the value `slots` holds. A
// stored value outside 0 to 10 reads as the slot's default, and an item that a
// lower slot already holds reads as empty: each reported once, the store left
// as it is.
void read_slots(SaveStore& store, Log& log, BarSlots& slots, bool seed);

// Slot 3 and slot 4 bought ("SlotI1", "SlotI2" hold 1).
std::array<bool, 2> read_slot_flags(const SaveStore& store);
bool slot_open(int slot, const std::array<bool, 2>& bought);  // slot 1-4

// The first slot (1-4) holding 10 that may be used, or 0 when the bar is full.
int first_free_slot(const BarSlots& slots, const std::array<bool, 2>& bought);

}  // namespace korvalin
