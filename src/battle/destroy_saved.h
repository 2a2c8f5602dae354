#pragma once
// A timed removal whose lifetime comes from a saved upgrade fill (0 to 1):
// `time` = fill × `mal` + `plus`, so the object lives between `plus` and
// `mal` + `plus` seconds, with `Audio` played one second before the end. A
// missing key counts as a fill of 0.
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class DestroySaved : public Component {
public:
    static constexpr std::string_view kTypeName = "DestroySaved";

    std::string ID;  // the save key of the fill (a float key)
    float time = 0;  // computed at creation
    Ref<AudioSource> Audio;
    float plus = 0;
    float mal = 0;

    void Awake() override;
};

}  // namespace korvalin
