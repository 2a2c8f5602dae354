#pragma once
// Scene object names the two item bars look up. The floors of both towers
// are found by name: the player's "Tower 1" (ground floor) upward, the
// enemy's "GegnerTurm1" (bottom) to "GegnerTurm5" under "TurmGegner".
#include <string>
#include <string_view>

namespace korvalin::item_names {

inline constexpr std::string_view EnemyTower = "TurmGegner";
inline constexpr std::string_view WeaponChild = "Waffe";     // a floor's weapon
inline constexpr std::string_view MaterialChild = "Tag";     // a floor model's material marker
inline constexpr std::string_view AimingPart = "Winkel";     // the gift thrower's turning part
inline constexpr std::string_view ArmedMarker = "Armed";     // a bar slot's ring while its item is armed

// "Tower " + number: the player's floors, counted from 1 at the ground floor.
inline std::string PlayerFloor(int number) { return "Tower " + std::to_string(number); }
// "GegnerTurm" + number: the enemy's floors, counted from 1 at the bottom.
inline std::string EnemyFloor(int number) { return "GegnerTurm" + std::to_string(number); }
// "Ziel" + number: the item bar's marker over floor 1-5 of either tower.
inline std::string FloorMarker(int number) { return "Ziel" + std::to_string(number); }
// "Slot" + number: the slot buttons 1-4 inside each layout of the item bar.
inline std::string BarSlot(int number) { return "Slot" + std::to_string(number); }

}  // namespace korvalin::item_names
