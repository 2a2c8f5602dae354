/*
 * Builds an engine on the test fixtures' assets and fills its world piece by piece. Each helper
 * creates an object or component through the engine and returns a reference, so a test can go on
 * changing what it placed. The engine lives in the fixture, so those references must not outlive
 * it.
 */
#pragma once
// A bare engine for the window layer's tests, with helpers that put shapes,
// controls and cameras into its world.
#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/controls.h"
#include "platform/media/shape.h"

namespace korvalin::testing {

inline EngineConfig bare_config() {
    EngineConfig c;
    c.assets = std::filesystem::path(KORVALIN_SDL_FIXTURES) / "assets";
    return c;
}

struct WorldFixture {
    Engine engine{bare_config()};

    // Keeps the engine's log from being echoed into the test output.
    WorldFixture() { engine.log().set_echo(false); }

    GameObject& object(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
        GameObject& o = engine.create_object(name, parent);
        o.local().position = position;
        return o;
    }
    Shape& rect(GameObject& o, Vec2 size, Color fill) {
        // The shape is changed after it was added, so the engine's own component is the one set
        // up.
        Shape& s = engine.add_component<Shape>(o);
        s.kind = "rect";
        s.size = size;
        s.fill = fill;
        return s;
    }
    GameObject& canvas(int order = 0) {
        GameObject& c = engine.create_object("Canvas " + std::to_string(order));
        engine.add_component<Canvas>(c).order = order;
        return c;
    }
    GameObject& camera(Vec2 centre, float size) {
        // Placed at z -10, behind shapes at z 0, while x and y take the centre.
        GameObject& c = object("Main Camera", {centre.x, centre.y, -10});
        c.set_tag("MainCamera");
        engine.add_component<Camera>(c).size = size;
        return c;
    }
    static Binding call(GameObject& target, std::string component, std::string operation) {
        return Binding{target.ref(), std::move(component), std::move(operation), {}};
    }
};

}  // namespace korvalin::testing
