#pragma once
// Two (or three) copies of the game, each with its own save folder, against
// one room service on a free loopback port in the test's process. Frames
// advance every copy by 1/60 s of game time; waits are bounded in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "multiplayer/health_multiplayer.h"
#include "net/net_test_support.h"
#include "platform/media/controls.h"
#include "platform/net/room_client.h"
#include "platform/net/room_service.h"
#include "platform/physics/physics.h"
#include "support/log_errors.h"
#include "support/lookups.h"
#include "support/temp_folder.h"

namespace korvalin::test {

constexpr float kFrame = 1.0f / 60.0f;

// Runs `frame` until the condition holds; false after `seconds` of real time.
inline bool frames_until(const std::function<void()>& frame, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        frame();
    }
    return done();
}

// One copy of the game.
class Copy {
public:
    Copy(std::uint16_t port, std::uint64_t seed) : game_(KORVALIN_GAME_ASSETS, folder_.path(), seed) {
        net::ClientSettings settings;
        settings.server_port = port;
        settings.host_service_when_alone = false;
        game_.use_room_service(settings, net::make_enet_room_client);
    }
    Game& game() { return game_; }
    Engine& engine() { return game_.engine(); }
    SaveStore& store() { return game_.store(); }
    net::RoomClient& client() { return *net::room_service(engine().services()).client(); }
    const std::string& scene() { return engine().scenes().active_name(); }

    GameObject& find(const std::string& path) { return find_object(engine(), path); }
    template <class T>
    T& component(const std::string& path) {
        return find_component<T>(engine(), path);
    }
    bool shown(const std::string& path) {
        GameObject* o = engine().world().find_any(path);
        return o && o->active_in_hierarchy();
    }
    const std::string& text(const std::string& path) { return component<Text>(path).text; }
    void press(const std::string& path) { component<Button>(path).Press(); }
    void type(const std::string& path, const std::string& typed) { component<InputField>(path).Type(typed); }
    bool has(const std::string& name) { return engine().world().find(name) != nullptr; }
    // Brings an own floor down on this device, as a last hit does.
    void knock_down(const std::string& floor) {
        auto* health = dynamic_cast<HealthMultiplayer*>(engine().world().find(floor)->get<Health>());
        ASSERT_NE(health, nullptr);
        health->Leben = 0.5f;
        GameObject& shot = engine().create_object("Shot");
        shot.set_tag("GBullet3");
        engine().physics().force_begin(health->object(), shot);
    }
    bool logged(std::string_view line) {
        for (const std::string& l : game_.engine().log().lines())
            if (l == line) return true;
        return false;
    }

    LogErrorCheck log_errors;

private:
    TempFolder folder_{"korvalin-match"};
    Game game_;
};

class TwoGames : public ::testing::Test {
protected:
    TwoGames() : server_(std::make_unique<net::testing::LoopbackServer>()), a(port(), 11), b(port(), 12) {}
    void TearDown() override {
        for (Copy* copy : copies()) copy->log_errors.check(copy->engine().log());
    }

    std::uint16_t port() const { return server_->port(); }
    void stop_server() { server_.reset(); }
    net::testing::LoopbackServer& server() { return *server_; }

    virtual std::vector<Copy*> copies() { return {&a, &b}; }

    void frame() {
        for (Copy* copy : copies()) copy->engine().frame(kFrame);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames until the condition holds; false after `seconds` of real time.
    bool until(const std::function<bool()>& done, double seconds = 10) {
        return frames_until([this] { frame(); }, done, seconds);
    }

    // Both copies in the lobby panel.
    void enter_lobby(const std::vector<Copy*>& who) {
        for (Copy* copy : who) copy->engine().scenes().load_now("Lobby");
        ASSERT_TRUE(until([&] {
            for (Copy* copy : who)
                if (!copy->shown("Canvas/Lobby")) return false;
            return true;
        })) << "the lobby panel did not show";
    }

    // Both copies in one room's match scene: a creates, b joins or creates.
    void enter_match(const std::string& room) {
        enter_lobby({&a, &b});
        a.type("Canvas/Lobby/CreateInput", room);
        a.press("Canvas/Lobby/Create");
        ASSERT_TRUE(until([&] { return a.shown("Canvas/Wait"); }));
        b.type("Canvas/Lobby/JoinInput", room);
        b.press("Canvas/Lobby/Join");
        ASSERT_TRUE(until([&] { return a.scene() == "Game" && b.scene() == "Game"; })) << "not both in the match";
    }

private:
    std::unique_ptr<net::testing::LoopbackServer> server_;

protected:
    Copy a, b;
};

}  // namespace korvalin::test
