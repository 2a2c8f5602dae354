#pragma once
// Tidies the level's HUD once the level has ended: the star clock runs on
// after the end, so the HUD's stars would go on falling beside the stars the
// end panel shows as won. When a win or lose panel shows, the HUD's parts
// listed here are hidden for the rest of the scene.
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class LevelEndHud : public Component {
public:
    static constexpr std::string_view kTypeName = "LevelEndHud";

    std::vector<ObjectRef> Panels;  // the end panels (win, lose)
    std::vector<ObjectRef> Hud;     // what the level's end hides

    void Update() override;

private:
    bool ended_ = false;
};

}  // namespace korvalin
