#pragma once
// The level map's scroll position: from level 3 on, the map opens with the
// next level to play in view.
#include "platform/core/component.h"

namespace korvalin {

class ViewLevel : public Component {
public:
    static constexpr std::string_view kTypeName = "ViewLevel";
    static constexpr float kTop = 3506.281f;
    static constexpr float kStep = 75;  // the map's height per level
    static constexpr float kOffset = 70;
    static constexpr int kFirstMoved = 3;

    int Level = 0;  // the highest level won

    void Start() override;

    static float height_for(int level) { return kTop - kStep * static_cast<float>(level) + kOffset; }
};

}  // namespace korvalin
