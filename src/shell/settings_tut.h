#pragma once
// The tutorial's own music at the stored music volume.
#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class SettingsTut : public Component {
public:
    static constexpr std::string_view kTypeName = "SettingsTut";

    Ref<AudioSource> Musik;  // set in the scene
    float MusicVol = 0.5f;

    void Start() override;
};

}  // namespace korvalin
