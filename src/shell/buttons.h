#pragma once
// The toggle of the links panel.
#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class Buttons : public Component {
public:
    static constexpr std::string_view kTypeName = "Buttons";

    int LinkInt = 0;  // 0 closed, 1 open
    Ref<Animator> Anim;
    Ref<AudioSource> Audio;

    void Link();
};

}  // namespace korvalin
