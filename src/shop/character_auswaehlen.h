#pragma once
// Opens and closes the character panel: the animator's bool "1" shows it.
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class CharacterAuswaehlen : public Component {
public:
    static constexpr std::string_view kTypeName = "CharacterAuswaehlen";

    Ref<Animator> Anim;
    int Ja = 0;  // 0 closed, 1 open
    Ref<AudioSource> Audio;

    void Auswahl();
};

}  // namespace korvalin
