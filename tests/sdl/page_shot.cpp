// Draws a screen that taps open: starts the game on a save folder, runs a
// list of steps (taps at points of the 1280 x 720 view go through the same
// input router as the window's), and saves the last frame as a PNG with
// SDL's software renderer. Used for the README's screenshots of pages and
// panels that no start option opens; needs a display for the fonts.
//   page_shot ASSETS SAVE_DIR OUT.png WxH STEP...
// Steps: "scene NAME", "tap X Y", "back", "run SECONDS",
//        "int KEY VALUE", "bool KEY true|false", "text KEY VALUE".
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/sdl/frame_drawer.h"
#include "platform/sdl/input_router.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/window_loop.h"

namespace {

using namespace korvalin;

struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

int fail(const std::string& message) {
    std::fprintf(stderr, "page_shot: %s\n", message.c_str());
    return 1;
}

void run(Engine& engine, InputRouter& router, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
        router.set_world_view(camera_view(engine.world(), engine.time().real));
        engine.frame(1.0 / 60);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return fail("usage: page_shot ASSETS SAVE_DIR OUT.png WxH STEP...");
    int width = 0, height = 0;
    if (!sdl::parse_window_size(argv[4], width, height)) return fail(std::string("not WxH: ") + argv[4]);
    std::string error;
    auto video = sdl::SdlVideo::start(error);
    if (!video) return fail(error);

    Game game(argv[1], argv[2], 1);
    Engine& engine = game.engine();
    engine.log().set_echo(false);
    InputRouter router(engine);
    const std::vector<std::string> steps(argv + 5, argv + argc);
    auto arg = [&](std::size_t& i) -> const std::string& {
        static const std::string none;
        return ++i < steps.size() ? steps[i] : none;
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        if (step == "scene") {
            engine.scenes().load_now(arg(i));
            run(engine, router, 1.0 / 60);
        } else if (step == "tap") {
            const float x = std::stof(arg(i));
            const float y = std::stof(arg(i));
            router.set_world_view(camera_view(engine.world(), engine.time().real));
            router.pointer_down({x, y});
            router.pointer_up({x, y});
            run(engine, router, 1.0 / 60);
        } else if (step == "back") {
            router.back();
            run(engine, router, 1.0 / 60);
        } else if (step == "run") {
            run(engine, router, std::stod(arg(i)));
        } else if (step == "int") {
            const std::string key = arg(i);
            game.store().WriteInt(key, std::stoi(arg(i)));
        } else if (step == "bool") {
            const std::string key = arg(i);
            game.store().WriteBool(key, arg(i) == "true");
        } else if (step == "text") {
            const std::string key = arg(i);
            game.store().WriteText(key, arg(i));
        } else {
            return fail("unknown step: " + step);
        }
    }

    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                                                                        SDL_PIXELFORMAT_RGBA32));
    if (!surface) return fail(SDL_GetError());
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) return fail(SDL_GetError());
    sdl::TextRenderer text(renderer.get(), engine.log());
    sdl::FrameDrawer drawer(renderer.get(), text);
    Painter painter;
    PaintedFrame frame;
    painter.paint(engine.world(), Letterbox(width, height), engine.time().real, router.state(), frame);
    drawer.draw(frame);
    if (!sdl::save_screenshot(renderer.get(), argv[3], error)) return fail(error);
    return 0;
}
