#pragma once
// The game's scene names. Every scene change names one of these; only the
// levels are composed ("Level" followed by the level number).
#include <array>
#include <string>
#include <string_view>

namespace korvalin::scenes {

inline constexpr std::string_view Launch = "1.Szene";   // the first scene: daily streak, then the menu
inline constexpr std::string_view Menu = "Hauptmenue";  // main menu with the level map
inline constexpr std::string_view Builder = "Builder";  // the tower builder
inline constexpr std::string_view Settings = "Einstellung";
inline constexpr std::string_view Lobby = "Lobby";  // multiplayer lobby
inline constexpr std::string_view Match = "Game";   // the multiplayer match

inline constexpr std::string_view LevelPrefix = "Level";
inline constexpr int LevelCount = 50;
inline std::string Level(int number) { return std::string(LevelPrefix) + std::to_string(number); }

// The menu scenes keep the menu music; every other scene is a battle scene.
inline constexpr std::array<std::string_view, 5> MenuScenes{Launch, Menu, Builder, Settings, Lobby};
inline bool is_menu_scene(std::string_view name) {
    for (std::string_view m : MenuScenes)
        if (m == name) return true;
    return false;
}

}  // namespace korvalin::scenes
