#pragma once
// The main menu's swipe animation: armed half a second after the menu
// opens, played by the first swipe after that, and only once per visit.
#include "platform/core/component.h"
#include "platform/media/animator.h"

namespace korvalin {

class LevelAnimHauptM : public Component {
public:
    static constexpr std::string_view kTypeName = "LevelAnimHauptM";
    static constexpr double kArmDelay = 0.5;

    Ref<Animator> anim;
    int Ja = 0;  // 0 not armed, 1 armed, 2 used

    void Start() override;
    void Swipe();

private:
    Routine Arm();
};

}  // namespace korvalin
