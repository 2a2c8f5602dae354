#pragma once
// A physics body on an object: static, kinematic or dynamic. An object with
// colliders but no Body follows its transform (it is moved with its parent).
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"

class b2Body;

namespace korvalin {

class Body : public Component {
public:
    static constexpr std::string_view kTypeName = "Body";

    std::string type = "dynamic";  // "dynamic", "kinematic" or "static"
    float gravity_scale = 1;
    bool fixed_rotation = false;
    float linear_damping = 0;
    float angular_damping = 0;
    bool bullet = false;  // continuous collision for fast projectiles

    void Awake() override;

    // A push applied over the next physics step (mass-dependent), or a change of velocity at once.
    void AddForce(Vec2 force);
    void AddImpulse(Vec2 impulse);
    Vec2 velocity() const;
    void set_velocity(Vec2 velocity);
    float angular_velocity() const;
    void set_angular_velocity(float degrees_per_second);

private:
    friend class Physics;
    b2Body* body_ = nullptr;  // owned by the physics world
    Vec2 pending_force_;
    Vec2 pending_impulse_;
    std::optional<Vec2> pending_velocity_;
    std::optional<float> pending_angular_;
};

class Collider : public Component {
public:
    static constexpr std::string_view kTypeName = "Collider";

    std::string shape = "box";  // "box", "circle" or "polygon"
    Vec2 size{1, 1};
    float radius = 0.5f;
    Vec2 offset;
    std::vector<float> points;  // polygon: x0, y0, x1, y1, ... (3 to 8 points)
    bool trigger = false;
    float density = 1;
    float friction = 0.4f;
    float restitution = 0;

    void Awake() override;
};

// What keeps polygon points (x0, y0, x1, y1, ...) from making a Box2D polygon:
// an odd count, fewer than 3 or more than 8 points, points on top of each
// other or on one line. Nothing when they make one.
std::optional<std::string> polygon_problem(const std::vector<float>& points);

}  // namespace korvalin
