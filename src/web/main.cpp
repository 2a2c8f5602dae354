// korvalin in the browser: the game in the page's canvas, one frame each
// time the page's display asks for one (emscripten_set_main_loop). The page
// (web/shell.html, web/page.js) mounts the save folder on the browser's
// storage, holds the save's lock and copies the folder back after commits.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/media/controls.h"
#include "platform/net/websocket/websocket_room_client.h"
#include "platform/sdl/window_loop.h"
#include "web/page_options.h"

namespace {

using namespace korvalin;

// Everything the running game needs; it lives as long as the page, or until
// the player quits.
struct WebGame {
    sdl::VideoSession video;
    std::unique_ptr<Game> game;
    std::unique_ptr<sdl::WindowFrames> frames;
    bool drawn = false;  // the first frame is on the screen
};

std::unique_ptr<WebGame> page_game;  // the one game of this page
WebGame* running = nullptr;          // it while it runs, for the page's questions

void tell_page(const char* what, const std::string& text) {
    EM_ASM({ Module.korvalinTell(UTF8ToString($0), UTF8ToString($1)); }, what, text.c_str());
}

void step(void* arg) {
    auto* web = static_cast<WebGame*>(arg);
    try {
        if (web->frames->step()) {
            if (!web->drawn) tell_page("drawn", web->game->engine().scenes().active_name());
            web->drawn = true;
            return;
        }
        web->frames->finish();
        // The player quit, or the frames asked for in the address ran out (the last one stays on the screen).
        const bool quit = web->game->engine().services().app.quit_requested();
        if (quit) {
            // Taken down as the desktop game is at its end: the store keeps its copy to fall
            // back on (and the page copies it to the browser's storage).
            running = nullptr;
            page_game.reset();
        }
        tell_page("ended", quit ? "quit" : "frames");
    } catch (const std::exception& e) {
        tell_page("failed", e.what());
    }
    emscripten_cancel_main_loop();
}

std::string page_query() { return emscripten_run_script_string("location.search"); }
std::string page_host() { return emscripten_run_script_string("location.hostname"); }

}  // namespace

// The page's questions to the running game (its test reads the progress).
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* korvalin_scene() {
    static std::string name;
    name = running ? running->game->engine().scenes().active_name() : std::string();
    return name.c_str();
}
EMSCRIPTEN_KEEPALIVE void korvalin_press_back() {
    if (running) running->frames->press_back();
}
// 1 when the object at `path` is there and shown, else 0.
EMSCRIPTEN_KEEPALIVE int korvalin_shown(const char* path) {
    if (!running) return 0;
    const GameObject* o = running->game->engine().world().find_any(path);
    return o && o->active_in_hierarchy() ? 1 : 0;
}
// The text of the label at `path`, or empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* korvalin_text(const char* path) {
    static std::string text;
    const GameObject* o = running ? running->game->engine().world().find_any(path) : nullptr;
    const Text* label = o ? o->get<Text>() : nullptr;
    text = label ? label->text : std::string();
    return text.c_str();
}
// The game's own clock, in seconds.
EMSCRIPTEN_KEEPALIVE double korvalin_game_time() { return running ? running->game->engine().time().game : 0; }
EMSCRIPTEN_KEEPALIVE int korvalin_read_int(const char* key) {
    if (!running || !running->game->store().Exists(key)) return -1;
    return running->game->store().ReadInt(key);
}
}

int main() {
    web::PageOptions page = web::read_page_options(page_query(), page_host());
    for (const std::string& problem : page.problems) std::fprintf(stderr, "korvalin: %s\n", problem.c_str());
    GameOptions& options = page.game;
    options.assets = "/assets";
    options.save_dir = "/save";  // the page mounts it on IndexedDB
    // Browsers cannot send UDP: the two-player mode reaches the room service's WebSocket door.
    options.room_transport = net::make_websocket_room_client;
    auto web = std::make_unique<WebGame>();
    if (!web->video.available()) {
        tell_page("failed", "no canvas to draw in: " + web->video.error());
        return 1;
    }
    SaveStore::Options store;
    store.after_commit = [] { EM_ASM({ Module.korvalinSaveChanged(); }); };
    try {
        web->game = start_game(options, std::move(store));
        sdl::WindowOptions window;
        window.width = EM_ASM_INT({ return Module.korvalinCanvasWidth(); });
        window.height = EM_ASM_INT({ return Module.korvalinCanvasHeight(); });
        window.frames = options.frames;
        if (page.frame_stats) window.frame_stats = "/frame-stats.txt";
        web->frames = std::make_unique<sdl::WindowFrames>(web->game->engine(), window);
    } catch (const std::exception& e) {
        tell_page("failed", e.what());
        return 1;
    }
    page_game = std::move(web);
    running = page_game.get();
    tell_page("started", running->game->engine().scenes().active_name());
    emscripten_set_main_loop_arg(step, running, 0, 0);
    return 0;
}
