#pragma once
// The game in a window: each frame reads the input, runs the engine, feeds
// the audio and draws. One frame is one call of WindowFrames::step, so the
// desktop's loop and the browser's (which the page's display paces) share
// it. This header has no SDL in it, so the program can choose between this
// loop and the headless one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace korvalin::sdl {

class SdlVideo;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::uint64_t frames = 0;           // stop after this many (0: until the game quits); frames then take 1/60 s each
    std::filesystem::path screenshot;   // a PNG of the last frame, with `frames`
    std::filesystem::path frame_stats;  // a text file of each frame's time (see FrameStats)
};

// The window system, started before anything else so that a machine without
// a display is told so at once.
class VideoSession {
public:
    VideoSession();
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    // False (with the reason) when there is no display.
    bool available() const { return video_ != nullptr; }
    const std::string& error() const { return error_; }

    // Runs the game in a window until it quits or the window is closed; the exit code.
    int run(Engine& engine, const WindowOptions& options);

    SdlVideo& video() { return *video_; }

private:
    std::unique_ptr<SdlVideo> video_;
    std::string error_;
};

// The window's frames, one per step().
class WindowFrames {
public:
    WindowFrames(Engine& engine, const WindowOptions& options);
    ~WindowFrames();
    WindowFrames(const WindowFrames&) = delete;
    WindowFrames& operator=(const WindowFrames&) = delete;

    // Reads the input, runs the engine, plays and draws one frame. False once
    // the game has quit, the window was closed or the scripted frames ran out.
    bool step();
    // Waits out the rest of the frame when the display does not pace frames.
    void pace();
    // Writes the frame times; the exit code of the run.
    int finish();
    // The device's back gesture, handled as the Escape key is.
    void press_back();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Parses "WIDTHxHEIGHT" ("1280x720"); false when it is not one.
bool parse_window_size(const std::string& text, int& width, int& height);

}  // namespace korvalin::sdl
