#pragma once
// A floor model that a newer floor model (tag "Tower") replaces.
#include "battle/model_replacement.h"
#include "battle/tags.h"

namespace korvalin {

class DestroyTurm : public ModelReplacement {
public:
    static constexpr std::string_view kTypeName = "DestroyTurm";
    DestroyTurm() : ModelReplacement(tags::Tower) {}
};

}  // namespace korvalin
