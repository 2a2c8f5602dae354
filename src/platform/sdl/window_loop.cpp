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

VideoSession::VideoSession() {
    if (auto started = SdlVideo::start(error_)) video_ = std::make_unique<SdlVideo>(std::move(*started));
}

VideoSession::~VideoSession() = default;

int VideoSession::run(Engine& engine, const WindowOptions& options) {
    if (!video_) throw std::logic_error("the window system is not running");
    Log& log = engine.log();
    Window window({options.width, options.height}, options.fullscreen, log);
    TextRenderer text(window.renderer(), log);
    FrameDrawer drawer(window.renderer(), text);
    AudioOutput audio(engine.assets().root() / "sounds", log);
    InputRouter router(engine);
    EventPump events(window, router);
    Painter painter;
    PaintedFrame frame;
    FrameStats stats(options.frame_stats);
    AppServices& app = engine.services().app;
    app.set_url_opener([&log](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) log.warning(fmt::format("cannot open {}: {}", url, SDL_GetError()));
    });

    const bool scripted = options.frames > 0;
    const bool paced = !window.vsync() && !scripted;
    const Uint64 ticks_per_second = SDL_GetPerformanceFrequency();
    const double frame_budget = 1.0 / std::max(window.refresh_rate(), 1);
    Uint64 last = SDL_GetPerformanceCounter();
    int exit_code = 0;
    for (std::uint64_t n = 0;; ++n) {
        router.set_world_view(camera_view(engine.world(), engine.time().real));
        if (!events.poll()) app.quit();
        if (app.quit_requested()) break;

        const Uint64 now = SDL_GetPerformanceCounter();
        const double measured_seconds = static_cast<double>(now - last) / static_cast<double>(ticks_per_second);
        const float measured = static_cast<float>(measured_seconds);
        last = now;
        if (n > 0) stats.record(measured_seconds);  // the time from the last frame's start to this one's
        engine.frame(scripted ? kScriptedFrame : std::clamp(measured, 0.0f, kLongestFrame));
        if (app.quit_requested()) break;

        audio.sync(engine.world(), app.master_volume());
        painter.paint(engine.world(), window.letterbox(), engine.time().real, router.state(), frame);
        drawer.draw(frame);
        const bool last_frame = scripted && n + 1 >= options.frames;
        if (last_frame && !options.screenshot.empty()) {
            std::string error;
            if (save_screenshot(window.renderer(), options.screenshot, error)) {
                const Letterbox box = window.letterbox();
                log.debug(fmt::format("screenshot: {} ({}x{})", options.screenshot.string(), box.width(),
                                      box.height()));
            } else {
                log.error(fmt::format("cannot save the screenshot {}: {}", options.screenshot.string(), error));
                exit_code = 1;
            }
        }
        SDL_RenderPresent(window.renderer());
        if (last_frame) {
            stats.record(static_cast<double>(SDL_GetPerformanceCounter() - now) /
                         static_cast<double>(ticks_per_second));
            break;
        }
        if (paced) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) /
                                 static_cast<double>(ticks_per_second);
            if (spent < frame_budget) SDL_Delay(static_cast<Uint32>((frame_budget - spent) * 1000));
        }
    }
    if (std::string error; !stats.finish(error)) {
        log.error(error);
        exit_code = 1;
    }
    return exit_code;
}

}  // namespace korvalin::sdl
