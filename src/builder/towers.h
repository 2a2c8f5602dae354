#pragma once
// A picker of material pictures: button k shows picture k and hides the others.
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class Towers : public Component {
public:
    static constexpr std::string_view kTypeName = "Towers";

    std::vector<ObjectRef> TurmIcon;  // one picture per material level
    Ref<AudioSource> Audio;

    // Shows material picture k (1-8).
    void Turm(int k) {
        if (Audio) Audio->Play();
        for (std::size_t i = 0; i < TurmIcon.size(); ++i)
            if (GameObject* icon = TurmIcon[i].get()) icon->set_active(static_cast<int>(i) == k - 1);
    }
    template <int K>
    void TurmN() {
        Turm(K);
    }
};

}  // namespace korvalin
