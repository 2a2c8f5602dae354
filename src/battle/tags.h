#pragma once
// Object tags through which battle components meet: projectiles, hazards and
// items carry them; the touched floor's Health reacts to them.
#include <string>
#include <string_view>

namespace korvalin::tags {

// Projectiles of the player's weapons ("Bullet1".."Bullet8") and of the enemy's gunners ("GBullet1".."GBullet8"),
// numbered by weapon kind 1-8.
inline std::string Bullet(int kind) { return "Bullet" + std::to_string(kind); }
inline std::string GBullet(int kind) { return "GBullet" + std::to_string(kind); }

inline constexpr std::string_view Gegner = "Gegner";  // the enemy tower's floors
inline constexpr std::string_view Tower = "Tower";    // the player's floors and builder floor models
inline constexpr std::string_view Waffe = "Waffe";    // weapon models
inline constexpr std::string_view Komet = "Komet";
inline constexpr std::string_view Geschenk = "Geschenk";
inline constexpr std::string_view Heal = "Heal";
inline constexpr std::string_view Shield = "Shield";
inline constexpr std::string_view Fire = "Fire";
inline constexpr std::string_view Poison = "Poison";
inline constexpr std::string_view Tornado = "Tornado";
inline constexpr std::string_view Lightning = "Lightning";
inline constexpr std::string_view Freeze = "Freeze";          // stops a weapon while touching it
inline constexpr std::string_view Current = "Current";        // slows a weapon fourfold while touching it
inline constexpr std::string_view BossTower = "BossTower";    // the enemy's top piece
inline constexpr std::string_view BossTower2 = "BossTower2";  // the player's top piece
inline constexpr std::string_view MainCamera = "MainCamera";
inline constexpr std::string_view Audio = "Audio";    // the menu music source
inline constexpr std::string_view Audio2 = "Audio2";  // the battle music source

// The child "Tag" of a player floor model carries its material level + 1 ("1".."8").
inline std::string MaterialTag(int material_level) { return std::to_string(material_level + 1); }

// Camera shake triggers and the shake animator's resting state.
inline constexpr std::string_view ShakeStrong = "1";
inline constexpr std::string_view ShakeLight = "2";
inline constexpr std::string_view ShakeComet = "3";
inline constexpr std::string_view CameraIdle = "Idle";

}  // namespace korvalin::tags
