#pragma once
// A game on the health fixture scene: one player floor "Tower 1" at (-6, 0)
// and one enemy floor "TurmGegner/GegnerTurm1" at (6, 0), both 50 hit points,
// a camera with the shake animator, and item and projectile templates that
// carry the battle tags. Saves live in a scratch folder of their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/health.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "support/log_errors.h"
#include "support/scratch_saves.h"

namespace korvalin::test {

constexpr float kFrame = 1.0f / 60.0f;

class HealthFixture : public ::testing::Test {
protected:
    TempFolder saves{"korvalin-health"};
    Game game{KORVALIN_BATTLE_FIXTURES "/assets", saves.path(), 7};

    HealthFixture() {
        engine().log().set_echo(false);
        engine().scenes().load_now("health_floors");
    }

    // Any error the game logged and the test did not allow fails it.
    LogErrorCheck log_errors;
    void TearDown() override { log_errors.check(engine().log()); }

    Engine& engine() { return game.engine(); }
    SaveStore& store() { return game.store(); }
    Random& random() { return engine().random(); }

    GameObject& player_floor() { return *engine().world().find_any("Tower 1"); }
    GameObject& enemy_floor() { return *engine().world().find_any("TurmGegner/GegnerTurm1"); }
    Health& player() { return *player_floor().get<Health>(); }
    Health& enemy() { return *enemy_floor().get<Health>(); }
    Health& floor(bool enemy_side) { return enemy_side ? enemy() : player(); }

    // Runs the first frame: every Start, so the floors derive their values.
    void start() { engine().frame(kFrame); }
    void run_for(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) engine().frame(kFrame);
    }

    // A copy of an item or projectile template, far from everything, so that
    // only forced contacts reach the floors.
    GameObject& spawn(const std::string& template_name) {
        const float x = -100.0f + 4.0f * static_cast<float>(spawned_++);
        return engine().instantiate(*engine().assets().template_blueprint(template_name), {x, 100, 0}, 0);
    }
    // The touching object begins (and later ends) a contact with the floor.
    GameObject& touch(Health& h, const std::string& template_name) {
        GameObject& item = spawn(template_name);
        engine().physics().force_begin(h.object(), item);
        return item;
    }
    void untouch(Health& h, GameObject& item) { engine().physics().force_end(h.object(), item); }
    // A contact that begins and ends at once (a projectile passing through).
    void hit(Health& h, const std::string& template_name) {
        GameObject& item = touch(h, template_name);
        untouch(h, item);
        engine().world().destroy(item);
    }

    // The one damage-stage picture shown, or -1 when not exactly one is.
    static int shown_picture(const Health& h) {
        int shown = -1, count = 0;
        for (std::size_t i = 0; i < h.Obj.size(); ++i)
            if (h.Obj[i] && h.Obj[i]->active_self()) {
                shown = static_cast<int>(i);
                ++count;
            }
        return count == 1 ? shown : -1;
    }

    // Fails the test when a rigged draw did not fit its draw's bounds.
    void expect_rigged_draws_fit() {
        const auto error = random().take_error();
        EXPECT_FALSE(error.has_value()) << error.value_or("");
    }

private:
    int spawned_ = 0;
};

}  // namespace korvalin::test
