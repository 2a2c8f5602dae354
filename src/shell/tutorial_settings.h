#pragma once
// The help slideshow: ten pages on how the game is played, opened from the
// settings at any time. The menu music stops while it is open and comes
// back when it closes.
#include <vector>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class TutorialSettings : public Component {
public:
    static constexpr std::string_view kTypeName = "TutorialSettings";

    std::vector<ObjectRef> Seiten;  // pages 0 to 9
    ObjectRef CloseButton;          // shown on the last page only
    ObjectRef NextButton;           // shown on every other page
    ObjectRef All;                  // the whole slideshow
    Ref<AudioSource> Audio2;        // page sound
    Ref<AudioSource> Audio3;        // close sound

    void Open();
    void Weiter();   // next page
    void Zurueck();  // previous page
    void Close();

    int page() const { return Seite; }

private:
    int Seite = 0;
    void show_page();
};

}  // namespace korvalin
