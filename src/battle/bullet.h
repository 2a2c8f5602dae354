#pragma once
// A projectile fired by a floor weapon of either tower. It flies off with one
// push along its own downward axis; on touching a floor of the other side it
// leaves its impact effects, shakes the camera (unless a shake is already
// running) and removes itself. The damage is the touched floor's business.
#include <string_view>

#include "platform/core/component.h"
#include "platform/physics/body.h"

namespace korvalin {

class Bullet : public Component {
public:
    static constexpr std::string_view kTypeName = "Bullet";

    float speed = 1;  // size of the launch push
    Ref<Body> rb;
    bool Schwach = false;    // a weak projectile: light shake
    bool Gegner = false;     // fired by the enemy tower
    bool Explosion = false;  // leaves an explosion
    bool Yellow = false;     // leaves a splash of that colour
    bool Blue = false;
    bool Green = false;
    TemplateRef Ex, YellowP, BlueP, GreenP;
    ObjectRef ExObj, YellowObj, BlueObj, GreenObj;  // the copies last created
    Vec2 Scale_{1, 1};                              // scale given to the explosion copy
    float verschiebung = 0;                         // horizontal offset of the impact effects

    void Awake() override;
    void OnTriggerEnter(GameObject& other) override;
};

}  // namespace korvalin
