/*
 * Copies the panel's shown flag to the overlay's animator each frame.
 */
#include "shell/gives_way.h"

#include "shell/panel_toggle.h"

namespace korvalin {

void GivesWay::Update() {
    if (Panel && Anim) Anim->SetBool(kShownParameter, Panel->GetBool(kShownParameter));
}

}  // namespace korvalin
