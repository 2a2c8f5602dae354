// The busiest battle frame: both towers at five floors, every enemy gunner
// firing, the player's five weapons firing back, and a comet shower running,
// with physics; and the same frame with items in play on both sides (a
// shield, a fire and a poison cloud on every floor, a comet shower, a
// tornado crossing, and the enemy's item bookkeeping). Beside each, a bare
// Box2D step of the same bodies, fixtures, overlaps and proxies, in a world
// that follows the battle's own body for body: the floor that everything our
// layer adds is measured against. Both sides report Box2D's own timing of its
// step and of the step's parts (b2_*_us), so Box2D's share can be compared.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/autoplay.h"
#include "game/game.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/store/temp_folder.h"
#include "progress/keys.h"

namespace korvalin {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFloors = 5;
constexpr float kFloorHeight = 1.4f;
constexpr float kPlayerX = -7, kEnemyX = 7;
// A gone item is put back after this pause, long enough for the floor's
// poison routine to see the contact gone; with the 4 s lifetimes, items are
// on the floors about four fifths of the time, and their phases are spread.
constexpr double kItemPause = 1.1;
constexpr double kItemPhase = 0.7;
constexpr double kNotGone = -1e9;

// The JSON strings below keep their layout as data: no formatting.

// clang-format off
std::string floor_json(const std::string& name, const std::string& path, float x, int level, bool enemy, int kind) {
    std::string pictures, obj;
    for (int i = 0; i < 6; ++i) {
        pictures += std::string(i ? ", " : "") + R"({"name": "P)" + std::to_string(i) + R"(", "active": )" + (i ? "false" : "true") +
                    R"(, "components": [{"type": "Shape", "size": [2.4, 1.4], "fill": [150, 120, 90]}]})";
        obj += std::string(i ? ", " : "") + "\"" + path + "/P" + std::to_string(i) + "\"";
    }
    std::string weapon;
    if (enemy) {
        const std::string w = path + "/Waffe";
        weapon = R"(, {"name": "Waffe", "position": [-0.6, 0.3, -1],
            "components": [{"type": "Collider", "size": [1, 0.6], "trigger": true},
              {"type": "SchießenGegner", "FirePoint": ")" + w + R"(/Drehteil/FirePoint", "Waffedrehen": ")" + w + R"(/Drehteil",
               "Muni": "GBullet)" + std::to_string(kind) + R"(", "Particle": "MuzzleFlash", "Shoottime": 1}],
            "children": [{"name": "Drehteil", "components": [{"type": "Shape", "size": [0.9, 0.25], "fill": [60, 60, 70]}],
              "children": [{"name": "FirePoint", "position": [0.6, 0, 0], "rotation": 90}]}]})";
    }
    const float y = kFloorHeight * (static_cast<float>(level) + 0.5f);
    return R"({"name": ")" + name + R"(", "tag": ")" + (enemy ? "Gegner" : "Tower") + R"(", "position": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(, 0],
        "components": [{"type": "Body", "fixed_rotation": true}, {"type": "Collider", "size": [2.4, 1.4]},
          {"type": "Health", "Leben": 1000000000, "Gegner": )" + (enemy ? "true" : "false") + R"(, "Obj": [)" + obj + R"(],
           "FireLittle": "Explosion", "LightningObj": "Current", "Poison": "SplashGreen", "Freeze": "FreezeEffect",
           "Particle": "Explosion", "Fire": false, "Lightning": false}],
        "children": [)" + pictures + weapon + "]}";
}

std::string battle_json() {
    std::string objects = R"([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Animator", "initial": "Idle",
        "transitions": ["Idle -> Shake1 when trigger 1", "Idle -> Shake2 when trigger 2", "* -> Shake3 when trigger 3",
                        "Shake1 -> Idle when after 0.3", "Shake2 -> Idle when after 0.3", "Shake3 -> Idle when after 0.3"]}]},
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Collider", "size": [60, 1]}]})";
    std::string enemy_floors;
    for (int i = 0; i < kFloors; ++i) {
        objects += ", " + floor_json("Tower " + std::to_string(i + 1), "Tower " + std::to_string(i + 1), kPlayerX, i, false, i + 1);
        const std::string name = "GegnerTurm" + std::to_string(i + 1);
        enemy_floors += std::string(i ? ", " : "") + floor_json(name, "TurmGegner/" + name, kEnemyX, i, true, i + 4);
    }
    objects += R"(, {"name": "TurmGegner", "children": [)" + enemy_floors + "]}";
    // The enemy's item component keeps the floor names each frame; it uses no items here.
    objects += R"(, {"name": "ItemsGegner", "components": [{"type": "ItemsGegner", "Items": 0, "Towers": 5, "time": 1000}]})" "]";
    return R"({"objects": )" + objects + "}";
}
// clang-format on

// The battle, warmed up until every gunner fires and projectiles are in the air.
struct Battle {
    TempFolder saves{"korvalin-bench-battle"};
    std::unique_ptr<Game> game;
    TemplateRef shower;
    std::vector<TemplateRef> player_shots;
    double next_volley = 0;
    ObjectRef running_shower;

    // Items kept in play: one copy per floor and kind, renewed when it has gone.
    bool with_items = false;
    struct Placed {
        TemplateRef what;
        std::string floor;
        ObjectRef copy;
        double gone_at = kNotGone;  // when the last copy was found gone
    };
    std::vector<Placed> placed;
    TemplateRef tornado;
    ObjectRef running_tornado;

    explicit Battle(bool items = false) : with_items(items) {
        game = std::make_unique<Game>(find_assets({}), saves.path(), 11);
        Engine& e = game->engine();
        e.log().set_echo(false);
        game->store().WriteInt(keys::Etagen, kFloors - 1);
        e.build_scene(*e.assets().parse_scene(nlohmann::json::parse(battle_json()), "BenchBattle", "bench"));
        shower = TemplateRef{"KometShower", e.assets().template_blueprint("KometShower")};
        for (int k = 1; k <= kFloors; ++k)
            player_shots.push_back(TemplateRef{"Bullet" + std::to_string(k),
                                               e.assets().template_blueprint("Bullet" + std::to_string(k))});
        if (with_items) {
            auto item = [&e](const char* name) { return TemplateRef{name, e.assets().template_blueprint(name)}; };
            for (int k = 1; k <= kFloors; ++k) {
                for (const char* name : {"ShieldItem", "FireItem", "PoisonItem"})
                    placed.push_back({item(name), "TurmGegner/GegnerTurm" + std::to_string(k), {}});
                for (const char* name : {"GegnerShield", "GegnerFire", "GegnerPoison"})
                    placed.push_back({item(name), "Tower " + std::to_string(k), {}});
            }
            tornado = item("TornadoItem");
            for (std::size_t i = 0; i < placed.size(); ++i)
                placed[i].gone_at = -kItemPause + kItemPhase * static_cast<double>(i % 6);
        }
        for (int i = 0; i < 300; ++i) frame();
    }
    ~Battle() { game.reset(); }  // the store closes before its folder goes

    // One frame, with the player's side driven the way its weapons fire: each
    // floor one shot a second at the enemy floor level with it; and a comet
    // shower kept running.
    void frame() {
        Engine& e = game->engine();
        if (e.time().game >= next_volley) {
            next_volley += 1;
            for (int k = 0; k < kFloors; ++k) {
                const float y = kFloorHeight * (static_cast<float>(k) + 0.5f);
                // A projectile flies along its down axis: rotation 90 sends it toward +x.
                e.instantiate(player_shots[static_cast<std::size_t>(k)], {kPlayerX + 1.6f, y, 1}, 90);
            }
        }
        if (!running_shower) running_shower = e.instantiate(shower, {0, 0, -25}, 0).ref();
        // A gone item is put back a little later, as a player's or the enemy's
        // next use would be: the floor's fire and poison ticks of the old one
        // end first (put back at once, each would leave one more running).
        for (Placed& p : placed) {
            if (p.copy) continue;
            if (p.gone_at == kNotGone) p.gone_at = e.time().game;
            if (e.time().game - p.gone_at < kItemPause) continue;
            GameObject* floor = e.world().find(p.floor);
            if (floor) p.copy = e.instantiate(p.what, floor->position(), 0, floor).ref();
            p.gone_at = kNotGone;
        }
        // The tornado's funnel sweeps along 5.5 below its centre: level with the bottom floors.
        if (with_items && !running_tornado)
            running_tornado = e.instantiate(tornado, {kPlayerX + 3, kFloorHeight * 0.5f + 5.5f, 0}, 0).ref();
        e.frame(kFrame);
    }
};

// Frames measured by every benchmark here, so that each bare step below
// meets the same frames (50 s of battle, many item lifetimes).
// Each times only its frame or its step, by the clock, on both sides alike.
constexpr benchmark::IterationCount kMeasuredFrames = 3000;
constexpr int kRepetitions = 5;
using Clock = std::chrono::steady_clock;
// Over repetitions on a shared machine, the fastest run is the one least
// disturbed: each benchmark here runs five times, and the closing summary of
// `make bench` takes the fastest of each.
double fastest(const std::vector<double>& runs) {
    return runs.empty() ? 0.0 : *std::min_element(runs.begin(), runs.end());
}
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
void per_frame(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)
        ->Iterations(kMeasuredFrames)
        ->UseManualTime()
        ->Repetitions(kRepetitions)
        ->ComputeStatistics("min", fastest);
}

// What each frame had, summed outside the timing: the bare steps report the
// same means, so the two sides can be seen to hold the same bodies.
struct WorldMeans {
    std::size_t bodies = 0, contacts = 0, awake = 0, samples = 0;
    // Box2D's own timing of its last step (milliseconds, by its own clock),
    // and of the parts of that step: where the time inside Box2D goes.
    double step_ms = 0, collide_ms = 0, solve_ms = 0, broadphase_ms = 0, toi_ms = 0;
    void add_step(const b2World& world) {
        const b2Profile& profile = world.GetProfile();
        step_ms += profile.step;
        collide_ms += profile.collide;
        solve_ms += profile.solve;
        broadphase_ms += profile.broadphase;
        toi_ms += profile.solveTOI;
    }
    void add(b2World& world) {
        bodies += static_cast<std::size_t>(world.GetBodyCount());
        contacts += static_cast<std::size_t>(world.GetContactCount());
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
            awake += b->IsAwake() && b->GetType() != b2_staticBody;
        ++samples;
    }
    void report(benchmark::State& state) const {
        const auto mean = [this](std::size_t total) {
            return samples ? static_cast<double>(total) / static_cast<double>(samples) : 0.0;
        };
        state.counters["bodies"] = mean(bodies);
        state.counters["contacts"] = mean(contacts);
        state.counters["awake"] = mean(awake);
        const auto mean_us = [this](double ms) { return samples ? ms * 1e3 / static_cast<double>(samples) : 0.0; };
        state.counters["b2_step_us"] = mean_us(step_ms);
        state.counters["b2_collide_us"] = mean_us(collide_ms);
        state.counters["b2_solve_us"] = mean_us(solve_ms);
        state.counters["b2_broadphase_us"] = mean_us(broadphase_ms);
        state.counters["b2_toi_us"] = mean_us(toi_ms);
    }
};

void battle_frames(benchmark::State& state, bool with_items) {
    Battle battle(with_items);
    Engine& e = battle.game->engine();
    WorldMeans means;
    for (auto _ : state) {
        const auto start = Clock::now();
        battle.frame();
        state.SetIterationTime(seconds_since(start));
        means.add(e.physics().box2d());
        means.add_step(e.physics().box2d());
    }
    means.report(state);
    state.counters["objects"] = static_cast<double>(e.world().size());
    state.counters["sensor_overlaps"] = static_cast<double>(e.physics().contact_count());
    state.counters["routines"] = static_cast<double>(e.routines().count());
    // What is in flight at the end, to show the battle is busy.
    int projectiles = 0, comets = 0;
    e.world().for_each([&](GameObject& o) {
        projectiles += o.tag().starts_with("Bullet") || o.tag().starts_with("GBullet");
        comets += o.tag() == "Komet";
    });
    state.counters["projectiles"] = projectiles;
    state.counters["comets"] = comets;
}
void BM_BattleFrame(benchmark::State& state) { battle_frames(state, false); }
BENCHMARK(BM_BattleFrame)->Apply(per_frame);

void BM_BattleFrameWithItems(benchmark::State& state) { battle_frames(state, true); }
BENCHMARK(BM_BattleFrameWithItems)->Apply(per_frame);

// Where korvalin-balance keeps its players' saves: a memory-backed folder
// where the system has one. A level writes some eighty keys (the floors'
// shooting states and targets, the outcome), each durable before the write
// returns; on a disk their syncs would be measured, not the game.
std::filesystem::path save_folder(const std::string& name) {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code ec;
    const auto base = std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path();
    return base / (name + "-" + std::to_string(::getpid()));
}

double thread_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Adds a figure to the closing summary of `make bench` (its budget is in
// bench/budgets.txt under the same name).
void record_figure(const std::string& name, double value, const char* unit, const std::string& what) {
    const char* path = std::getenv("KORVALIN_BENCH_FIGURES");
    if (!path) return;
    if (std::FILE* out = std::fopen(path, "a")) {
        std::fprintf(out, "%s\t%.6g\t%s\tvalue\t\t%s\n", name.c_str(), value, unit, what.c_str());
        std::fclose(out);
    }
}

// A whole level headless, as the balance run plays it: the level scene
// loaded, the autoplay driving the starting tower until a top piece lands.
// "x_real_time" is game seconds per second of the thread's time on its core;
// "frame" that time for one frame of the level, loading included.
// Arguments: the level, and 1 for a tower of five floors (weapon kinds 4 to
// 8, gold floors) in place of the starting tower.
void BM_FullLevelHeadless(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool five_floors = state.range(1) != 0;
    const auto dir = save_folder("korvalin-bench-full-level");
    std::filesystem::remove_all(dir);
    double game_seconds = 0, frames = 0;
    LevelOutcome last;
    double cpu_seconds = 0;
    {
        Game game(KORVALIN_ASSETS, dir, 1);
        game.engine().log().set_echo(false);
        if (five_floors) {
            game.store().WriteInt(keys::Etagen, kFloors - 1);
            for (int f = 0; f < kFloors; ++f) {
                game.store().WriteInt(keys::Waffe(f), 4 + f);
                game.store().WriteInt(keys::Upgrade(f), 4);
            }
        }
        const double cpu_start = thread_seconds();
        for (auto _ : state) {
            last = play_level(game.engine(), level, 900);
            game_seconds += last.seconds;
            frames += std::round(last.seconds * 60);
        }
        cpu_seconds = thread_seconds() - cpu_start;
    }
    std::filesystem::remove_all(dir);
    state.counters["game_s"] = last.seconds;
    state.counters["won"] = last.won;
    state.counters["x_real_time"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
    state.counters["frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The last run is the one the table shows: its figure is the one kept.
    if (cpu_seconds > 0)
        record_figure(fmt::format("full_level_{}_x_real_time", level), game_seconds / cpu_seconds, "x",
                      fmt::format("level {} headless with {}", level,
                                  five_floors ? "five floors" : "the starting tower"));
}
BENCHMARK(BM_FullLevelHeadless)
    ->Args({1, 0})
    ->Args({15, 0})
    ->Args({30, 0})
    ->Args({40, 1})
    ->Args({50, 1})
    ->Unit(benchmark::kMillisecond);

// The bare world, kept body for body beside the battle's own: a body the
// battle made is made here with the same fixtures when it first appears, one
// the battle destroyed goes, and what the game set by hand since (a position,
// a velocity, awake, enabled) is copied over; the rest the bare world's own
// steps do, as the battle's world does. So its proxies live the life of the
// battle's: those of fast projectiles are re-inserted in the tree as they
// leave their enlarged boxes, every few steps. (A world rebuilt for each frame
// would time every step just after its proxies were made, when no proxy has
// to move yet: a floor lower than any running world has.)
class BareTwin {
public:
    explicit BareTwin(Physics& source) : source_(source), world_(b2Vec2(0, -9.81f)) {}
    b2World& world() { return world_; }
    // What following took, summed: bodies made and destroyed, and what was
    // copied over because the game set it by hand.
    struct Counts {
        std::size_t made = 0, destroyed = 0, moved = 0, pushed = 0, woken_or_slept = 0;
    } counts;

    // Brings the bare world to the battle's as its last frame left it.
    void follow() {
        b2World& from = source_.box2d();
        world_.SetGravity(from.GetGravity());
        // Oldest first, so that the bare world's list of bodies keeps the battle's order.
        std::vector<b2Body*> bodies;
        for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
        std::unordered_map<std::uint64_t, b2Body*> kept;
        for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
            const std::uint64_t key = Physics::key_of(**it);
            auto twin = twins_.find(key);
            b2Body* copy = twin == twins_.end() ? make(**it) : twin->second;
            if (twin != twins_.end()) copy_changes(**it, *copy);
            else ++counts.made;
            kept.emplace(key, copy);
        }
        for (auto& [key, body] : twins_)
            if (!kept.count(key)) {
                world_.DestroyBody(body);
                ++counts.destroyed;
            }
        twins_.swap(kept);
    }

private:
    // Differences smaller than this are the two worlds' own rounding, not a move by hand.
    static constexpr float kSame = 1e-4f;
    static bool differs(b2Vec2 a, b2Vec2 b) { return std::abs(a.x - b.x) > kSame || std::abs(a.y - b.y) > kSame; }

    b2Body* make(b2Body& from) {
        b2BodyDef def;
        def.type = from.GetType();
        def.position = from.GetPosition();
        def.angle = from.GetAngle();
        def.linearVelocity = from.GetLinearVelocity();
        def.angularVelocity = from.GetAngularVelocity();
        def.gravityScale = from.GetGravityScale();
        def.fixedRotation = from.IsFixedRotation();
        def.bullet = from.IsBullet();
        // Made awake, as the battle makes each body: its first step tests its
        // overlaps; whether it sleeps after is copied from the battle's.
        def.awake = true;
        def.enabled = from.IsEnabled();
        def.linearDamping = from.GetLinearDamping();
        def.angularDamping = from.GetAngularDamping();
        b2Body* body = world_.CreateBody(&def);
        for (b2Fixture* f = from.GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();  // copied by CreateFixture
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            body->CreateFixture(&fd);
        }
        return body;
    }

    void copy_changes(b2Body& from, b2Body& to) {
        if (from.IsEnabled() != to.IsEnabled()) to.SetEnabled(from.IsEnabled());
        if (differs(from.GetPosition(), to.GetPosition()) || std::abs(from.GetAngle() - to.GetAngle()) > kSame) {
            to.SetTransform(from.GetPosition(), from.GetAngle());
            ++counts.moved;
        }
        if (differs(from.GetLinearVelocity(), to.GetLinearVelocity()) ||
            std::abs(from.GetAngularVelocity() - to.GetAngularVelocity()) > kSame) {
            to.SetLinearVelocity(from.GetLinearVelocity());
            to.SetAngularVelocity(from.GetAngularVelocity());
            ++counts.pushed;
        }
        if (from.IsAwake() != to.IsAwake()) {
            to.SetAwake(from.IsAwake());
            ++counts.woken_or_slept;
        }
    }

    Physics& source_;
    b2World world_;
    std::unordered_map<std::uint64_t, b2Body*> twins_;  // by the battle's physics key
};

// Like for like: a battle of its own, with the same seed and inputs as the
// battle frame's benchmark, runs frame by frame outside the timing; after each
// of its frames the bare world follows it (above) and takes as many steps as
// the battle's frame took, the last one timed. So the step measured at
// iteration n has the bodies, awake flags, overlaps and proxies of the
// battle's frame n, items and all, one step on; the means of both sides show it.
void bare_steps(benchmark::State& state, bool with_items) {
    Battle battle(with_items);
    Physics& physics = battle.game->engine().physics();
    BareTwin bare(physics);
    b2World& world = bare.world();
    WorldMeans means;
    bare.follow();
    for (auto _ : state) {
        const std::uint64_t steps_before = physics.steps_taken();
        battle.frame();
        bare.follow();
        means.add(world);
        for (std::uint64_t s = steps_before + 1; s < physics.steps_taken(); ++s) world.Step(kFrame, 8, 3);
        const auto start = Clock::now();
        world.Step(kFrame, 8, 3);
        state.SetIterationTime(seconds_since(start));
        means.add_step(world);
    }
    means.report(state);
    // Per frame: what the bare world had to be told to stay with the battle's.
    const auto per_frame_count = [&state](std::size_t n) {
        return static_cast<double>(n) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    };
    state.counters["made"] = per_frame_count(bare.counts.made);
    state.counters["destroyed"] = per_frame_count(bare.counts.destroyed);
    state.counters["moved"] = per_frame_count(bare.counts.moved);
    state.counters["pushed"] = per_frame_count(bare.counts.pushed);
    state.counters["woken_or_slept"] = per_frame_count(bare.counts.woken_or_slept);
}
void BM_BareBox2dStepOfTheSameBodies(benchmark::State& state) { bare_steps(state, false); }
BENCHMARK(BM_BareBox2dStepOfTheSameBodies)->Apply(per_frame);

void BM_BareBox2dStepOfTheSameBodiesWithItems(benchmark::State& state) { bare_steps(state, true); }
BENCHMARK(BM_BareBox2dStepOfTheSameBodiesWithItems)->Apply(per_frame);

}  // namespace
}  // namespace korvalin

BENCHMARK_MAIN();
