#pragma once
// The about panel with the legal pages.
#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class AboutUs : public Component {
public:
    static constexpr std::string_view kTypeName = "AboutUs";

    int Ja = 0;  // 0 closed, 1 open
    Ref<Animator> Anim;
    Ref<AudioSource> Audio;

    void Auswaehlen();  // open or close the panel
    void PrivacyPolicy();
    void TermsAndConditions();
};

}  // namespace korvalin
