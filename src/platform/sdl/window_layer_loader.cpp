// Finds and loads the window layer's library; part of the program, no SDL.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/sdl/window_layer.h"

namespace korvalin::sdl {

std::unique_ptr<WindowLayer> load_window_layer(std::string& error) {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::filesystem::path> places;
    if (!ec) {
        places.push_back(program.parent_path() / kWindowLayerFile);  // a build folder
        places.push_back((program.parent_path() / KORVALIN_WINDOW_FROM_PROGRAM / kWindowLayerFile).lexically_normal());
    }
    error.clear();
    for (const auto& place : places) {
        if (!std::filesystem::exists(place, ec)) continue;
        // Kept loaded to the end of the process: the layer's code may run until then.
        void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            error = std::string("cannot load the window layer: ") + dlerror();
            return nullptr;
        }
        using Entry = WindowLayer* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(library, kWindowLayerEntry));
        if (!entry) {
            error = std::string("the window layer ") + place.string() + " has no " + kWindowLayerEntry;
            return nullptr;
        }
        return std::unique_ptr<WindowLayer>(entry());
    }
    error = std::string("the window layer ") + kWindowLayerFile + " is not installed beside the program";
    return nullptr;
}

}  // namespace korvalin::sdl
