#pragma once
// The open/closed toggle of a menu panel: the animator's bool "1" shows it.
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"

namespace korvalin {

inline constexpr const char* kShownParameter = "1";

// `state` is 0 closed, 1 open; the click plays either way.
inline void toggle_panel(int& state, Animator* anim, AudioSource* click) {
    const bool open = state == 0;
    if (anim) anim->SetBool(kShownParameter, open);
    state = open ? 1 : 0;
    if (click) click->Play();
}

}  // namespace korvalin
