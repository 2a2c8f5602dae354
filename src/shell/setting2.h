#pragma once
// Applies the stored volumes when its scene starts: the master volume to the
// whole audio output, the music volume to both music sources. Every scene
// that plays sound carries one.
#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class Setting2 : public Component {
public:
    static constexpr std::string_view kTypeName = "Setting2";

    float vol = 1;
    float MusicVol = 0.5f;
    Ref<AudioSource> Musik;   // menu music (tag "Audio"), found at start
    Ref<AudioSource> Musik2;  // battle music (tag "Audio2"), found at start

    void Start() override;
};

}  // namespace korvalin
