#pragma once
// Names of the scene objects that game code looks up by name: the towers'
// floors, the parts of a weapon model and of a floor model. Scenes,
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

// The padlock drawn on a locked button of the level map.
inline constexpr std::string_view Padlock = "Schloss";

}  // namespace korvalin::names
