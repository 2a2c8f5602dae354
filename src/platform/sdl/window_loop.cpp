/*
 * Runs the game's frames in a window, from input through the engine to sound and picture.
 * VideoSession holds the window system and drives the desktop loop: step(), then pace(), until
 * step() returns false, then finish() for the exit code. Everything a run needs sits in one Parts
 * object, whose counter and clock readings carry over between frames. A run with a fixed number of
 * frames uses a constant time step and no pacing.
 */
#include "platform/sdl/window_loop.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "platform/sdl/audio_output.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/frame_drawer.h"
#include "platform/sdl/frame_stats.h"
#include "platform/sdl/input_router.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/window.h"

namespace korvalin::sdl {

namespace {
constexpr float kScriptedFrame = 1.0f / 60.0f;
constexpr float kLongestFrame = 0.1f;  // after a stall, time goes on by at most this much in one frame
}  // namespace

// A failed start leaves video_ empty and the reason in error_, which is what available() and
// error() report.
VideoSession::VideoSession() {
    if (auto started = SdlVideo::start(error_)) video_ = std::make_unique<SdlVideo>(std::move(*started));
}

// Defined here because the unique_ptr needs the complete SdlVideo to delete it, and the header
// only declares that type.
VideoSession::~VideoSession() = default;

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// The window comes before the text renderer and drawer, which use its renderer, so the cached
// textures are freed before the renderer goes.
struct WindowFrames::Parts {
    Parts(Engine& engine_in, const WindowOptions& options_in)
        : engine(engine_in),
          options(options_in),
          log(engine.log()),
          window({options.width, options.height}, options.fullscreen, log),
          text(window.renderer(), log),
          drawer(window.renderer(), text),
          audio(engine.assets().root() / "sounds", log),
          router(engine),
          events(window, router),
          stats(options.frame_stats),
          app(engine.services().app),
          scripted(options.frames > 0),
          paced(!window.vsync() && !scripted),
          ticks_per_second(SDL_GetPerformanceFrequency()),
          frame_budget(1.0 / std::max(window.refresh_rate(), 1)),
          last(SDL_GetPerformanceCounter()) {}

    Engine& engine;
    WindowOptions options;
    Log& log;
    Window window;
    TextRenderer text;
    FrameDrawer drawer;
    AudioOutput audio;
    InputRouter router;
    EventPump events;
    Painter painter;
    PaintedFrame frame;
    FrameStats stats;
    AppServices& app;
    const bool scripted;
    // Declared after window and scripted because its initial value reads both.
    const bool paced;
    const Uint64 ticks_per_second;
    const double frame_budget;
    Uint64 last;
    Uint64 frame_start = 0;
    std::uint64_t n = 0;
    int exit_code = 0;
    bool over = false;

    // Marks the run as over, so that later calls of step() return at once, and gives step() its
    // false result.
    bool end() {
        over = true;
        return false;
    }
    double seconds_since(Uint64 then) const {
        return static_cast<double>(SDL_GetPerformanceCounter() - then) / static_cast<double>(ticks_per_second);
    }
};

WindowFrames::WindowFrames(Engine& engine, const WindowOptions& options)
    : parts_(std::make_unique<Parts>(engine, options)) {
    parts_->router.serve_player();
    Log& log = parts_->log;
    // The lambda captures the engine's log itself, not Parts, so it does not depend on this
    // object's lifetime.
    parts_->app.set_url_opener([&log](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) log.warning(fmt::format("cannot open {}: {}", url, SDL_GetError()));
    });
}

WindowFrames::~WindowFrames() = default;

bool WindowFrames::step() {
    Parts& p = *parts_;
    if (p.over) return false;
    Engine& engine = p.engine;
    // Handed over before the poll, so the router has the current camera when this frame's events
    // arrive.
    p.router.set_world_view(camera_view(engine.world(), engine.time().real));
    if (!p.events.poll()) p.app.quit();
    if (p.app.quit_requested()) return p.end();

    const Uint64 now = SDL_GetPerformanceCounter();
    p.frame_start = now;
    const double measured_seconds = static_cast<double>(now - p.last) / static_cast<double>(p.ticks_per_second);
    const float measured = static_cast<float>(measured_seconds);
    // The clock restarts from the reading taken above, not from a new one, so no time is lost
    // between frames.
    p.last = now;
    // The first frame is left out because the time before it is set-up, not a frame.
    if (p.n > 0) p.stats.record(measured_seconds);  // the time from the last frame's start to this one's
    // The game sees a clamped time while the statistics got the real one: a stall of 2.5 s is
    // recorded in full but moves the game on by 0.1 s.
    engine.frame(p.scripted ? kScriptedFrame : std::clamp(measured, 0.0f, kLongestFrame));
    // The frame itself may have asked to quit; nothing more is drawn then.
    if (p.app.quit_requested()) return p.end();

    p.audio.sync(engine.world(), p.app.master_volume());
    p.painter.paint(engine.world(), p.window.letterbox(), engine.time().real, p.router.state(), p.frame);
    p.drawer.draw(p.frame);
    // With 3 frames asked for, n is 0, 1 and 2, and the frame with n = 2 is the last.
    const bool last_frame = p.scripted && p.n + 1 >= p.options.frames;
    // Saved before presenting, because SDL does not keep the back buffer's contents valid
    // afterwards. A failure sets the exit code but the run still ends normally.
    if (last_frame && !p.options.screenshot.empty()) {
        std::string error;
        if (save_screenshot(p.window.renderer(), p.options.screenshot, error)) {
            const Letterbox box = p.window.letterbox();
            p.log.debug(fmt::format("screenshot: {} ({}x{})", p.options.screenshot.string(), box.width(),
                                    box.height()));
        } else {
            p.log.error(fmt::format("cannot save the screenshot {}: {}", p.options.screenshot.string(), error));
            p.exit_code = 1;
        }
    }
    SDL_RenderPresent(p.window.renderer());
    ++p.n;
    if (last_frame) {
        // No next frame will start to time this one, so its own duration is recorded here. A run
        // of 3 frames thus gives 3 records.
        p.stats.record(p.seconds_since(now));
        return p.end();
    }
    return true;
}

void WindowFrames::pace() {
    const Parts& p = *parts_;
    if (!p.paced) return;
    const double spent = p.seconds_since(p.frame_start);
    // At 60 Hz the budget is about 16.67 ms; after 10 ms of work the wait is 6 ms, as the fraction
    // is cut off. A frame over budget does not wait.
    if (spent < p.frame_budget) SDL_Delay(static_cast<Uint32>((p.frame_budget - spent) * 1000));
}

int WindowFrames::finish() {
    Parts& p = *parts_;
    // Failing to write the times turns the exit code to 1, even when the game itself ended well.
    if (std::string error; !p.stats.finish(error)) {
        p.log.error(error);
        p.exit_code = 1;
    }
    return p.exit_code;
}

void WindowFrames::press_back() { parts_->router.back(); }

int VideoSession::run(Engine& engine, const WindowOptions& options) {
    // Callers must check available() first; running without a window system is a programming
    // error.
    if (!video_) throw std::logic_error("the window system is not running");
    WindowFrames frames(engine, options);
    while (frames.step()) frames.pace();
    return frames.finish();
}

}  // namespace korvalin::sdl
