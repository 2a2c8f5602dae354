#pragma once
// Puts its object at a set depth at scene start, keeping x and y.
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class SpawnTurm : public Component {
public:
    static constexpr std::string_view kTypeName = "SpawnTurm";

    float Trans = -5;  // the depth taken at scene start

    void Start() override {
        const Vec3 p = object().position();
        object().set_position({p.x, p.y, Trans});
    }
};

}  // namespace korvalin
