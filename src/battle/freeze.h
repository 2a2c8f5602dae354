#pragma once
// Keeps freeze objects from piling up: in its first half second a freeze
// object that touches another one removes itself, so a freeze put where one
// already lies disappears, and two put together remove each other.
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class Freeze : public Component {
public:
    static constexpr std::string_view kTypeName = "Freeze";
    static constexpr double kGuard = 0.5;

    bool Collider = false;  // the object is in its first half second

    void Awake() override;
    void OnTriggerEnter(GameObject& other) override;
    void OnTriggerStay(GameObject& other) override;

private:
    Routine EndGuard();
    void remove_if_doubled(const GameObject& other);
};

}  // namespace korvalin
