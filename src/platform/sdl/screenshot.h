#pragma once
// Saves what the renderer has drawn so far this frame as a PNG file.
#include <SDL.h>

#include <filesystem>
#include <string>

namespace korvalin::sdl {

// False with `error` set when the pixels cannot be read or written.
bool save_screenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& error);

}  // namespace korvalin::sdl
