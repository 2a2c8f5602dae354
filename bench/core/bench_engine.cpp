// The engine's own cost: one frame of a busy scene (physics included) and
// loading a large scene from data.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/physics/physics.h"

namespace korvalin {
namespace {

// A component with per-frame work, like a turning weapon.
class Spinner : public Component {
public:
    static constexpr std::string_view kTypeName = "Spinner";
    float speed = 90;
    // Adds speed times the frame's length: at 90 and a frame of 1/60 s, 1.5 a frame. Nothing here
    // wraps the angle, so it grows for as long as the benchmark runs.
    void Update() override { object().local().rotation += speed * time().delta; }
};

// Both engine benchmarks build their Engine from this. With the type registered and "speed" bound
// to its member, scene data can name a Spinner, and big_scene's 45 takes the place of the default
// 90.
EngineConfig config() {
    EngineConfig c;
    c.register_types = [](TypeRegistry& t) { t.add<Spinner>().field("speed", &Spinner::speed); };
    return c;
}

// 200 objects: 60 dynamic boxes resting in columns, 40 trigger areas each
// overlapping one box, and 100 spinning decorations.
void populate(Engine& e) {
    GameObject& ground = e.create_object("Ground");
    ground.local().position = {0, -0.5f, 0};
    e.add_component<Collider>(ground).size = {200, 1};
    for (int i = 0; i < 60; ++i) {
        GameObject& o = e.create_object("Box");
        // i % 20 picks the column and the whole-number i / 20 the row, so the division must come
        // before the cast: box 45 stands in column 5 at x = -15 and in row 2 at y = 2.5.
        // BM_BareBox2dStep repeats this formula and has to change with it.
        o.local().position = {static_cast<float>(i % 20) * 3.0f - 30, 0.5f + static_cast<float>(i / 20), 0};
        e.add_component<Body>(o).fixed_rotation = true;
        e.add_component<Collider>(o);
        if (i < 40) {
            GameObject& s = e.create_object("Sensor");
            s.local().position = o.local().position;
            auto& c = e.add_component<Collider>(s);
            c.trigger = true;
            c.size = {0.5f, 0.5f};
        }
    }
    // The ground, 60 boxes and 40 triggers already make 101 objects, so 99 more bring the scene to
    // 200.
    for (int i = 0; i < 99; ++i) e.add_component<Spinner>(e.create_object("Deco"));
}

void BM_Frame200Objects(benchmark::State& state) {
    Engine e(config());
    e.log().set_echo(false);
    populate(e);
    for (int i = 0; i < 120; ++i) e.frame(1.0f / 60);  // let the stacks settle
    for (auto _ : state) e.frame(1.0f / 60);
    state.counters["bodies"] = static_cast<double>(e.physics().body_count());
    state.counters["contacts"] = static_cast<double>(e.physics().contact_count());
}
BENCHMARK(BM_Frame200Objects)->Unit(benchmark::kMicrosecond);

// The same bodies and sensors in a bare Box2D world: the floor our layer sits on.
void BM_BareBox2dStep(benchmark::State& state) {
    b2World world({0, -9.81f});
    b2BodyDef gd;
    gd.position.Set(0, -0.5f);
    b2PolygonShape gs;
    // SetAsBox takes half the width and height, so this is the 200 by 1 ground of populate, its
    // top at y = 0.
    gs.SetAsBox(100, 0.5f);
    world.CreateBody(&gd)->CreateFixture(&gs, 0);
    for (int i = 0; i < 60; ++i) {
        b2BodyDef d;
        d.type = b2_dynamicBody;
        d.fixedRotation = true;
        d.position.Set(static_cast<float>(i % 20) * 3.0f - 30, 0.5f + static_cast<float>(i / 20));
        b2PolygonShape s;
        s.SetAsBox(0.5f, 0.5f);
        world.CreateBody(&d)->CreateFixture(&s, 1);
        if (i < 40) {
            b2BodyDef sd;
            sd.type = b2_dynamicBody;
            // A sensor is held up by nothing and would fall out of its box while the stacks
            // settle; without gravity it stays and the overlap lasts.
            sd.gravityScale = 0;
            sd.position = d.position;
            b2PolygonShape ss;
            ss.SetAsBox(0.25f, 0.25f);
            b2FixtureDef fd;
            fd.shape = &ss;
            fd.isSensor = true;
            fd.density = 0.0001f;
            world.CreateBody(&sd)->CreateFixture(&fd);
        }
    }
    for (int i = 0; i < 120; ++i) world.Step(1.0f / 60, 8, 3);
    for (auto _ : state) world.Step(1.0f / 60, 8, 3);
    // Box2D counts each pair whose bounding boxes overlap, touching or not, so this need not equal
    // the engine's counter of the same name.
    state.counters["contacts"] = static_cast<double>(world.GetContactCount());
}
BENCHMARK(BM_BareBox2dStep)->Unit(benchmark::kMicrosecond);

nlohmann::json big_scene(int n) {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        objects.push_back(
            {{"name", "Object" + std::to_string(i)},
             {"tag", "Deco"},
             {"position", {i % 30, i / 30, 0}},
             {"components",
              {{{"type", "Spinner"}, {"speed", 45}}, {{"type", "Shape"}, {"kind", "rect"}, {"fill", {120, 80, 40}}}}}});
    }
    // The double braces make an object with one key; a single pair of braces would give a
    // two-element array.
    return {{"objects", objects}};
}

void BM_Load300ObjectScene(benchmark::State& state) {
    Engine e(config());
    e.log().set_echo(false);
    const nlohmann::json doc = big_scene(300);
    // Parsing, clearing the previous scene and building the new one are all timed; the document is
    // made beforehand, and no frame runs. The first pass clears a scene that is still empty.
    for (auto _ : state) {
        auto blueprint = e.assets().parse_scene(doc, "Big", "bench");
        e.clear_scene();
        e.build_scene(*blueprint);
        benchmark::DoNotOptimize(e.world().size());
    }
}
BENCHMARK(BM_Load300ObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvalin

BENCHMARK_MAIN();
