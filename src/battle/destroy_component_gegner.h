#pragma once
// Removes its object `time` seconds after creation, playing `Audio` one
// second before the end. A lifetime under one second plays the sound at the
// next frame and removes the object a second later.
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class DestroyComponentGegner : public Component {
public:
    static constexpr std::string_view kTypeName = "DestroyComponentGegner";
    static constexpr double kSoundLead = 1;

    float time = 0;  // seconds
    Ref<AudioSource> Audio;

    void Awake() override;

    // The ending shared with DestroySaved: sound one second before removal.
    static Routine PlayThenRemove(Component& owner, double lifetime, Ref<AudioSource> sound);
};

}  // namespace korvalin
