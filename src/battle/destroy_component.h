#pragma once
// Removes its object `time` seconds after creation.
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class DestroyComponent : public Component {
public:
    static constexpr std::string_view kTypeName = "DestroyComponent";

    float time = 0;  // seconds

    void Awake() override;

private:
    Routine Remove();
};

}  // namespace korvalin
