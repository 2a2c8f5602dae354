/*
 * Lets the swipe animation start once: Ja goes from 0 to 1 after the delay, and Swipe moves it to
 * 2.
 */
#include "shell/level_anim_haupt_m.h"

#include "shell/panel_toggle.h"

namespace korvalin {

void LevelAnimHauptM::Start() { start_routine(Arm()); }

Routine LevelAnimHauptM::Arm() {
    co_await wait(kArmDelay);
    Ja = 1;
}

void LevelAnimHauptM::Swipe() {
    if (Ja != 1) return;
    if (anim) anim->SetBool(kShownParameter, true);
    Ja = 2;
}

}  // namespace korvalin
