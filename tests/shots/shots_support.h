#pragma once
// A game with the real templates and an empty save store in a fresh folder,
// run frame by frame at 1/60 s, with fixture objects written as scene data.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "support/log_errors.h"
#include "support/temp_folder.h"

namespace korvalin::test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameSlack = 2.0 / 60.0;  // waits end on the first frame at or after their time

// Records each object that matches, with the moment it was first seen
// (scanned after every frame: objects are seen where they were created).
class Sightings {
public:
    explicit Sightings(std::function<bool(const GameObject&)> match) : match_(std::move(match)) {}
    static Sightings named(std::string name) {
        return Sightings([name](const GameObject& o) { return o.name() == name; });
    }
    static Sightings tagged(std::string tag) {
        return Sightings([tag](const GameObject& o) { return o.tag() == tag; });
    }

    void scan(const Engine& engine) {
        engine.world().for_each([&](GameObject& o) {
            if (!match_(o) || !seen_.insert({o.id().index, o.id().generation}).second) return;
            times.push_back(engine.time().game);
            positions.push_back(o.position());
            rotations.push_back(o.rotation());
            scales.push_back(o.local().scale);
            objects.push_back(o.ref());
        });
    }
    std::size_t count() const { return times.size(); }
    std::size_t count_between(double from, double to) const {
        std::size_t n = 0;
        for (double t : times) n += t >= from && t <= to;
        return n;
    }

    std::vector<double> times;
    std::vector<Vec3> positions;
    std::vector<float> rotations;
    std::vector<Vec3> scales;
    std::vector<ObjectRef> objects;

private:
    std::function<bool(const GameObject&)> match_;
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen_;
};

class ShotsTest : public ::testing::Test {
protected:
    ShotsTest() {
        game_ = std::make_unique<Game>(KORVALIN_ASSETS, save_dir_.path(), 7);
        engine().log().set_echo(false);
    }
    ~ShotsTest() override { game_.reset(); }  // the store closes before its folder goes

    // Any error the game logged and the test did not allow fails it.
    LogErrorCheck log_errors;
    void TearDown() override { log_errors.check(engine().log()); }

    Engine& engine() { return game_->engine(); }
    SaveStore& store() { return game_->store(); }
    World& world() { return engine().world(); }
    double now() { return engine().time().game; }

    // Builds scene objects written as a scene's "objects" list.
    void build(std::string_view objects_json) {
        const auto doc = nlohmann::json::parse("{\"objects\": " + std::string(objects_json) + "}");
        scene_ = engine().assets().parse_scene(doc, "fixture", "fixture");
        engine().build_scene(*scene_);
    }
    // Parses scene data only: for data that must be refused.
    void parse(std::string_view objects_json) {
        const auto doc = nlohmann::json::parse("{\"objects\": " + std::string(objects_json) + "}");
        engine().assets().parse_scene(doc, "fixture", "fixture");
    }

    // A camera whose shake animator rests in "Idle" and shakes 0.3 s per trigger.
    static constexpr std::string_view kCamera = R"({"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Animator", "initial": "Idle", "transitions": [
            "Idle -> Shake1 when trigger 1", "Idle -> Shake2 when trigger 2", "* -> Shake3 when trigger 3",
            "Shake1 -> Idle when after 0.3", "Shake2 -> Idle when after 0.3", "Shake3 -> Idle when after 0.3"]}]})";

    GameObject& make(const std::string& template_name, Vec3 at, float rotation = 0, GameObject* parent = nullptr) {
        return engine().instantiate(TemplateRef{template_name, engine().assets().template_blueprint(template_name)}, at,
                                    rotation, parent);
    }
    GameObject& object(std::string_view name) {
        GameObject* o = world().find_any(name);
        if (!o) throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
    template <class T>
    T& component(std::string_view name) {
        T* c = object(name).get<T>();
        if (!c) throw std::runtime_error("no such component on " + std::string(name));
        return *c;
    }

    void watch(Sightings& s) { watched_.push_back(&s); }
    void unwatch(Sightings& s) { std::erase(watched_, &s); }
    void frame() {
        engine().frame(kFrame);
        for (Sightings* s : watched_) s->scan(engine());
    }
    void run_for(double seconds) {
        const double until = now() + seconds - 1e-9;
        while (now() < until) frame();
    }
    void run_until(double game_time) {
        while (now() < game_time - 1e-9) frame();
    }

private:
    TempFolder save_dir_{"korvalin-shots"};
    std::unique_ptr<Game> game_;
    std::shared_ptr<const SceneBlueprint> scene_;
    std::vector<Sightings*> watched_;
};

}  // namespace korvalin::test
