#pragma once
// The place of the character figure on the menu's display tower: at scene
// start it moves to the top of the highest bought floor, where the figure
// (a CharacterBossTower on the same object) stands.
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class FigurHauptm : public Component {
public:
    static constexpr std::string_view kTypeName = "FigurHauptm";

    float Boden = 0;  // local y of the ground floor's top
    float Hoehe = 0;  // height of one floor

    void Start() override;
};

}  // namespace korvalin
