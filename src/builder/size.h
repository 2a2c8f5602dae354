#pragma once
// A hidden gift: pressing it counts one more found gift in "Geschenke" (the
// quest board's gift quests read it), and only its effect stays in its place.
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"

namespace korvalin {

class Size : public Component {
public:
    static constexpr std::string_view kTypeName = "Size";

    int Geschenke = 0;  // gifts found, as last read
    Ref<AudioSource> Audio;
    Ref<Image> Image_;   // the gift's picture
    ObjectRef Particle;  // shown when collected
    ObjectRef Schatten;  // the gift's shadow

    void Plus();
};

}  // namespace korvalin
