// A match in progress as the first player sees it: two copies of the game
// against a room service on loopback, both towers with their weapons, shots
// in flight both ways, an item of the opponent's burning on an own floor and
// the item bar open. The first copy's frame is drawn with SDL's software
// renderer and saved as a PNG (to $KORVALIN_MATCH_SCREENSHOT, 1280 x 720
// unless $KORVALIN_MATCH_WINDOW says WxH), which the test's script then
// checks. Needs a display for the fonts (xvfb-run).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "battle/items_level.h"
#include "multiplayer/match_items.h"
#include "multiplayer/two_games.h"
#include "platform/sdl/frame_drawer.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/window_loop.h"

namespace korvalin::test {
namespace {

// The picture's size: 1280 x 720, or what $KORVALIN_MATCH_WINDOW says.
std::pair<int, int> picture_size() {
    int width = 1280, height = 720;
    if (const char* size = std::getenv("KORVALIN_MATCH_WINDOW"))
        if (!sdl::parse_window_size(size, width, height)) ADD_FAILURE() << "KORVALIN_MATCH_WINDOW is not WxH: " << size;
    return {width, height};
}

// One tower as a save holds it: materials and weapon kinds of floors 0 upward.
void save_tower(SaveStore& store, const std::vector<int>& materials, const std::vector<int>& weapons) {
    store.WriteInt("Etagen", static_cast<int>(materials.size()) - 1);
    for (std::size_t floor = 0; floor < materials.size(); ++floor) {
        store.WriteInt("Upgrade" + std::to_string(floor), materials[floor]);
        store.WriteInt("Waffe" + std::to_string(floor), weapons[floor]);
        store.WriteFloat("Shoottime" + std::to_string(floor), 1.2f);
    }
}

class MatchScreenshot : public TwoGames {
protected:
    void SetUp() override {
        a.store().WriteText("Name", "Alice");
        b.store().WriteText("Name", "Bob");
        save_tower(a.store(), {3, 4, 2, 6}, {2, 4, 1, 6});
        save_tower(b.store(), {5, 1, 7}, {3, 7, 5});
        const std::vector<int> loadout{itemsLevel::kFire, itemsLevel::kLightning, itemsLevel::kTornado,
                                       itemsLevel::kHeal};
        for (int slot = 1; slot <= 4; ++slot)
            a.store().WriteInt("ItemSelected" + std::to_string(slot), loadout[slot - 1]);
        b.store().WriteInt("ItemSelected1", itemsLevel::kPoison);
        enter_match("arena");
        ASSERT_TRUE(until([&] { return a.has("GegnerTurm3") && b.has("GegnerTurm4"); })) << "the copies were not built";
    }
    // A shot of each side between the towers.
    bool shots_in_flight(Copy& copy) {
        bool own = false, theirs = false;
        copy.engine().world().for_each([&](GameObject& o) {
            const std::string& tag = o.tag();
            const float x = o.position().x;
            if (x < -6 || x > 6) return;
            if (tag.rfind("GBullet", 0) == 0) theirs = true;
            else if (tag.rfind("Bullet", 0) == 0) own = true;
        });
        return own && theirs;
    }
};

struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

TEST_F(MatchScreenshot, AMatchInProgress) {
    const char* out = std::getenv("KORVALIN_MATCH_SCREENSHOT");
    ASSERT_NE(out, nullptr) << "set KORVALIN_MATCH_SCREENSHOT to the PNG to write";
    std::string error;
    auto video = sdl::SdlVideo::start(error);
    ASSERT_TRUE(video) << error;

    // A fires from its second floor at B's second; B from its ground floor at A's third.
    a.component<TapArea>("Turm1/Platz1/Tap").Tap();
    a.component<TapArea>("Turm2/Platz1/Tap").Tap();
    b.component<TapArea>("Turm2/Platz0/Tap").Tap();
    b.component<TapArea>("Turm1/Platz2/Tap").Tap();
    auto& a_bar = a.component<itemsLevel>("Canvas/ItemBar");
    ASSERT_TRUE(until([&] { return a_bar.open(); }, 60)) << "A's item bar never opened";
    // B poisons A's second floor from his bar.
    auto& b_bar = b.component<itemsLevel>("Canvas/ItemBar");
    b_bar.Item1();
    b_bar.GegnerTurmAuswaehlen("GegnerTurm2");
    ASSERT_TRUE(until([&] { return a.component<MatchItems>("Canvas/ItemBar").uses_played() == 1; }));
    ASSERT_TRUE(until([&] { return shots_in_flight(a); }, 30)) << "no moment with shots both ways";

    const auto [width, height] = picture_size();
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                                                                        SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(surface) << SDL_GetError();
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(renderer) << SDL_GetError();
    sdl::TextRenderer text(renderer.get(), a.engine().log());
    sdl::FrameDrawer drawer(renderer.get(), text);
    Painter painter;
    PaintedFrame frame;
    painter.paint(a.engine().world(), Letterbox(width, height), a.engine().time().real, ControlState{}, frame);
    drawer.draw(frame);
    ASSERT_TRUE(sdl::save_screenshot(renderer.get(), out, error)) << error;
}

}  // namespace
}  // namespace korvalin::test
