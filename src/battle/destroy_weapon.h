#pragma once
// A weapon model that a newer weapon model (tag "Waffe") replaces.
#include "battle/model_replacement.h"
#include "battle/tags.h"

namespace korvalin {

class DestroyWeapon : public ModelReplacement {
public:
    static constexpr std::string_view kTypeName = "DestroyWeapon";
    DestroyWeapon() : ModelReplacement(tags::Waffe) {}
};

}  // namespace korvalin
