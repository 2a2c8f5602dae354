#pragma once
// Names of the scene objects that game code looks up by name: the towers'
// floors, the parts of a weapon model and of a floor model, the menus'
// music and the autoplay's driver. Scenes,
// templates and the level table give their objects these names; code that
// looks one up or gives one names it through here, never as a literal.
#include <string>
#include <string_view>

namespace korvalin::names {

// The enemy tower; its floors are its children "GegnerTurm1" (the ground
// floor) upward.
inline constexpr std::string_view EnemyTower = "TurmGegner";
inline constexpr std::string_view EnemyFloorPrefix = "GegnerTurm";
inline std::string EnemyFloor(int number) { return std::string(EnemyFloorPrefix) + std::to_string(number); }
inline constexpr int EnemyFloors = 5;  // the most floors a level's enemy tower has

// The player's floors are scene roots "Tower 1" (the ground floor) upward.
inline constexpr std::string_view PlayerFloorPrefix = "Tower ";
inline std::string PlayerFloor(int number) { return std::string(PlayerFloorPrefix) + std::to_string(number); }

// A floor's weapon model, on both towers, and its parts.
inline constexpr std::string_view Weapon = "Waffe";
inline constexpr std::string_view TurningPart = "Drehteil";  // child of the weapon; turns toward the target
inline constexpr std::string_view Muzzle = "FirePoint";      // child of the turning part; shots start here
inline constexpr std::string_view Beam = "Laser";            // child of a laser's turning part

// The child of a player floor model whose tag carries the material (see tags::MaterialTag).
inline constexpr std::string_view MaterialChild = "Tag";

// The enemy tower's top piece, above its highest floor, unless the level's table names it.
inline constexpr std::string_view EnemyTop = "GegnerSpitze";

// The padlock drawn on a locked button of the level map.
inline constexpr std::string_view Padlock = "Schloss";

// The gift thrower's turning part; its throwing point follows its turn.
inline constexpr std::string_view AimingPart = "Winkel";

// The player's item bar: the slot buttons "Slot1".."Slot4" inside each
// layout, a slot's ring while its item is armed, and the markers
// "Ziel1".."Ziel5" over the floors of either tower.
inline std::string BarSlot(int number) { return "Slot" + std::to_string(number); }
inline constexpr std::string_view ArmedMarker = "Armed";
inline constexpr std::string_view BarCloseControl = "Schliessen";  // the ↻ on each layout
inline std::string FloorMarker(int number) { return "Ziel" + std::to_string(number); }

// The menus' music player, kept across the menu scenes; the tutorial pauses it.
// The launch scene makes it from the template MusicManager.
inline constexpr std::string_view Music = "Music";
inline constexpr std::string_view MusicManager = "MusicManager";

// The object that carries the autoplay driving the player's side.
inline constexpr std::string_view AutoplayDriver = "Autoplay";
// The canvas of a level's replay controls (ReplayControls).
inline constexpr std::string_view ReplayHud = "ReplayHud";

}  // namespace korvalin::names
