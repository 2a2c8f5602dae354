#pragma once
// A game on a tower fixture level: the player's six slots ("SpielerTurm",
// slot 0 at (-12, -8)) on a ground strip, and an enemy tower "TurmGegner" of
// three stone floors "GegnerTurm1".."GegnerTurm3" at x = 12 with a tap area
// per floor. "tower_level" has enemy floors that never fall; "tower_battle"
// has floors that can, and a gunner on "GegnerTurm2". The builder keys are
// written before the level loads; saves live in a scratch folder of their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/level_tuerme.h"
#include "battle/object_names.h"
#include "game/game.h"
#include "platform/core/blueprint.h"
#include "platform/media/controls.h"
#include "platform/physics/physics.h"
#include "progress/keys.h"
#include "support/log_errors.h"
#include "support/scratch_saves.h"

namespace korvalin::test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSlotStep = 3.45f;  // the fixture tower's slot spacing
constexpr Vec2 kSlot0{-12, -8};

// One projectile or flash as it was first seen: when and where.
struct Seen {
    double time;
    Vec3 position;
    float rotation;
};

class TowerFixture : public ::testing::Test {
protected:
    TempFolder saves{"korvalin-tower"};
    Game game{KORVALIN_GAME_ASSETS, saves.path(), 11};

    TowerFixture() { engine().log().set_echo(false); }

    // Any error the game logged and the test did not allow fails it.
    LogErrorCheck log_errors;
    void TearDown() override { log_errors.check(engine().log()); }

    Engine& engine() { return game.engine(); }
    World& world() { return engine().world(); }
    SaveStore& store() { return game.store(); }
    double now() const { return const_cast<TowerFixture*>(this)->game.engine().time().game; }

    // Loads a fixture level and runs its first frame (every Start, the first slot checks).
    void load(const std::string& scene = "tower_level") {
        const auto blueprint = engine().assets().scene_file(std::string(KORVALIN_TOWER_FIXTURES) + "/" + scene +
                                                            ".json");
        engine().scenes().load_now(*blueprint);
        frame();
    }

    void frame() {
        engine().frame(kFrame);
        note_new("Bullet", shots_);
        note_new("MuzzleFlash", flashes_);
    }
    void run_for(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) frame();
    }
    // Runs frames until `done` holds, at most `limit` seconds; true when it held.
    bool run_until(const std::function<bool()>& done, double limit) {
        const double end = now() + limit;
        while (now() < end) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    LevelTuerme& slot(int id) {
        GameObject* o = world().find_any("SpielerTurm/Slot" + std::to_string(id));
        if (!o || !o->get<LevelTuerme>()) throw std::runtime_error("no slot " + std::to_string(id));
        return *o->get<LevelTuerme>();
    }
    GameObject* floor(int number) { return world().find(names::PlayerFloor(number)); }
    GameObject* enemy(int number) {
        return world().find(std::string(names::EnemyTower) + "/" + names::EnemyFloor(number));
    }
    GameObject* top_piece() { return world().find_with_tag("BossTower2"); }
    Vec2 slot_position(int id) const { return {kSlot0.x, kSlot0.y + kSlotStep * static_cast<float>(id)}; }

    // The player's taps, through the fixture's own tap areas.
    void tap_floor(int slot_id) { tap("SpielerTurm/Slot" + std::to_string(slot_id) + "/UI"); }
    void tap_enemy(int number) { tap("GegnerTaps/Tap" + std::to_string(number)); }
    void tap_open_field() { tap("SpielerTurm/Abwaehlen"); }
    void tap(const std::string& path) {
        GameObject* area = world().find_any(path);
        ASSERT_NE(area, nullptr) << path;
        area->get<TapArea>()->Tap();
        // A shot fired at once by the tap counts at the time of the tap.
        note_new("Bullet", shots_);
        note_new("MuzzleFlash", flashes_);
    }

    // Player projectiles ("Bullet1".."Bullet8") and muzzle flashes seen so far.
    const std::vector<Seen>& shots() const { return shots_; }
    const std::vector<Seen>& flashes() const { return flashes_; }
    std::vector<Seen> shots_since(double t) const {
        std::vector<Seen> out;
        for (const Seen& s : shots_)
            if (s.time >= t - 1e-9) out.push_back(s);
        return out;
    }

    // A stand-in for a freeze or current object, far away; contacts are forced.
    GameObject& hazard(std::string_view tag) {
        GameObject& o = engine().create_object(std::string(tag) + std::to_string(hazards_++));
        o.set_tag(std::string(tag));
        o.set_position({-200.0f - 5.0f * static_cast<float>(hazards_), 200, 0});
        return o;
    }

    int warnings_about(std::string_view text) const {
        int n = 0;
        for (const std::string& line : const_cast<TowerFixture*>(this)->engine().log().lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

private:
    std::vector<Seen> shots_, flashes_;
    std::set<std::uint64_t> known_;
    int hazards_ = 0;

    void note_new(std::string_view prefix, std::vector<Seen>& into) {
        world().for_each([&](GameObject& o) {
            const bool match = prefix == "Bullet" ? o.tag().rfind("Bullet", 0) == 0 : o.name() == prefix;
            if (!match || o.parent()) return;
            const std::uint64_t key = physics_key(o.id());
            if (!known_.insert(key).second) return;
            into.push_back({now(), o.position(), o.rotation()});
        });
    }
};

}  // namespace korvalin::test
