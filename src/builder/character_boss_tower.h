#pragma once
// The selected character standing on the player's top piece in a level. It
// sits on the top piece, so the figure moves and falls with the tower.
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class CharacterBossTower : public Component {
public:
    static constexpr std::string_view kTypeName = "CharacterBossTower";
    static constexpr int kCharacters = 11;  // 1-10, 11 the Christmas edition of 7
    static constexpr float kStandHeight = 0.33f;

    std::vector<TemplateRef> Characters;  // the figures, entry character - 1
    int Character = 1;                    // the selected character
    ObjectRef Character_;                 // the figure created

    void Start() override;
};

}  // namespace korvalin
