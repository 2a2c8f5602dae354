#pragma once
// The window layer as the game program sees it. SDL, its fonts, images and
// audio, and the desktop's notifications live in a shared library of their
// own, loaded only when a window is asked for: a headless run (the balance
// runs, the scenario runner's games) loads none of those libraries. No SDL
// in this header.
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/sdl/window_loop.h"

namespace korvalin::sdl {

class WindowLayer {
public:
    virtual ~WindowLayer() = default;
    // False (with the reason) when there is no display.
    virtual bool available() const = 0;
    virtual const std::string& error() const = 0;
    // Runs the game in a window until it quits or the window is closed (the
    // exit code); meanwhile the reminders that fall due show on the desktop.
    virtual int run(Engine& engine, const WindowOptions& options) = 0;
};

// The name of the library's entry, a function `WindowLayer* ()` that starts
// the window system and hands over a new layer.
inline constexpr const char* kWindowLayerEntry = "korvalin_start_window_layer";
inline constexpr const char* kWindowLayerFile = "korvalin-window.so";

// Loads the library (beside the program, or where an installed game keeps
// it) and starts the window system. Nothing, with the reason, when the
// library cannot be loaded.
std::unique_ptr<WindowLayer> load_window_layer(std::string& error);

}  // namespace korvalin::sdl
