#pragma once
// The selected character shown in other scenes: a picture (CharacterBild) or
// an icon (CharacterIcon), chosen once at scene start from "Character".
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class CharacterBild : public Component {
public:
    static constexpr std::string_view kTypeName = "CharacterBild";

    std::vector<ObjectRef> Charaktere;  // the pictures, entry character - 1
    int Character = 0;

    void Start() override;
};

class CharacterIcon : public Component {
public:
    static constexpr std::string_view kTypeName = "CharacterIcon";

    int Character = 0;
    std::vector<ObjectRef> CharacterIcon_;  // the icons, entry character - 1

    void Start() override;
};

// Shows entry `index` of `list` and hides the others.
void show_only(const std::vector<ObjectRef>& list, std::size_t index);

}  // namespace korvalin
