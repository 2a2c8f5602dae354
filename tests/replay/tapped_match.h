#pragma once
// A match between two copies on loopback in which A's player taps through
// the input router as in the window, and B's by his tap areas. The fixture
// says how A's frames run (through a recorder, or the game's own frame
// taker) and when A's recording of the match is finished.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "multiplayer/two_games.h"
#include "platform/sdl/input_router.h"
#include "platform/sdl/painter.h"
#include "progress/keys.h"

namespace korvalin::test {

class TappedMatch : public TwoGames {
protected:
    InputRouter router{a.engine()};

    virtual void a_frame() = 0;
    virtual bool a_recorded() = 0;
    // Both are in the match scene: what the fixture checks then.
    virtual void match_entered() {}

    // A's frames as the fixture says, B's straight to his engine.
    void step() {
        router.set_world_view(camera_view(a.engine().world(), a.engine().time().real));
        a_frame();
        b.engine().frame(kFrame);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    bool run_until(const std::function<bool()>& done, double seconds = 10) {
        return frames_until([this] { step(); }, done, seconds);
    }

    // B creates the room (so his name is the room's), A joins it; both in the match scene.
    void enter_tapped_match(const std::string& room) {
        a.engine().scenes().load_now("Lobby");
        b.engine().scenes().load_now("Lobby");
        ASSERT_TRUE(run_until([&] { return a.shown("Canvas/Lobby") && b.shown("Canvas/Lobby"); }));
        b.type("Canvas/Lobby/CreateInput", room);
        b.press("Canvas/Lobby/Create");
        ASSERT_TRUE(run_until([&] { return b.shown("Canvas/Wait"); }));
        a.type("Canvas/Lobby/JoinInput", room);
        a.press("Canvas/Lobby/Join");
        ASSERT_TRUE(run_until([&] { return a.scene() == "Game" && b.scene() == "Game"; })) << "not both in the match";
        match_entered();
    }

    // A tap where A's player sees `object` (a tap area of the battle, or a
    // control of a canvas), as the window hands it to the router.
    void tap_at(const std::string& object) {
        const WorldView view = camera_view(a.engine().world(), a.engine().time().real);
        GameObject& target = a.find(object);
        const Vec3 at = target.position();
        const bool on_canvas = router.reach({at.x, at.y}).object == &target;
        const Vec2 point = on_canvas ? Vec2{at.x, at.y} : view.to_reference({at.x, at.y});
        const InputRouter::Reach reach = router.reach(point);
        ASSERT_EQ(reach.object, &target) << object << " takes no tap there";
        ASSERT_NE(reach.kind, InputRouter::Reach::Kind::Nothing);
        router.set_world_view(view);
        router.pointer_down(point);
        router.pointer_up(point);
    }

    // The match played to its end: each fires from his ground floor at the
    // other's; A (the second player, on the right) by taps through the router.
    void play_tapped_match(const std::string& room) {
        a.store().WriteText(keys::PlayerName, "Mira");
        b.store().WriteText(keys::PlayerName, "Bo");
        enter_tapped_match(room);
        EXPECT_TRUE(run_until([&] { return a.has("GegnerTurm1") && b.has("GegnerTurm1"); }))
            << "the copies were not built";
        steps(20);
        tap_at("Turm2/Platz0/Tap");  // A's own ground floor
        tap_at("Turm1/Platz0/Tap");  // B's ground floor
        b.component<TapArea>("Turm1/Platz0/Tap").Tap();
        b.component<TapArea>("Turm2/Platz0/Tap").Tap();
        EXPECT_TRUE(run_until([&] { return a_recorded(); }, 120)) << "the match never ended";
    }
};

}  // namespace korvalin::test
