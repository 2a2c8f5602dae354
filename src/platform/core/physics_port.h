#pragma once
// What the engine's frame asks of the physics layer: its fixed steps, and the
// end of an object's contacts and body when the object is deactivated or
// destroyed. The core knows the physics layer only through this; the layer
// (platform/physics) implements it and provides `make_physics`, so no core
// file includes a physics header.
#include <memory>

namespace korvalin {

class Engine;
class GameObject;

class PhysicsPort {
public:
    virtual ~PhysicsPort() = default;
    virtual void advance(float game_seconds) = 0;
    virtual void end_contacts(GameObject& object) = 0;
    virtual void remove(GameObject& object) = 0;
};

// The engine's physics (defined by the physics layer).
std::unique_ptr<PhysicsPort> make_physics(Engine& engine);

}  // namespace korvalin
