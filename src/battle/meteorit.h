#pragma once
// Sends a comet down at a fixed speed, drifting sideways by `Direction`.
#include <string_view>

#include "platform/core/component.h"
#include "platform/physics/body.h"

namespace korvalin {

class Meteorit : public Component {
public:
    static constexpr std::string_view kTypeName = "Meteorit";
    static constexpr float kFallSpeed = 25;

    Ref<Body> rb;
    float Direction = 0;  // horizontal speed

    void Awake() override;
};

}  // namespace korvalin
