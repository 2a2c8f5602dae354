#pragma once
// A level's pause panel. Pausing shows the panel, turns the sound down and,
// half a second later (so the panel can slide in), stops game time.
#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class PauseLevel : public Component {
public:
    static constexpr std::string_view kTypeName = "PauseLevel";
    static constexpr double kFreezeDelay = 0.5;
    static constexpr float kPausedVolume = 0.1f;

    Ref<Animator> anim;       // the panel; bool "1" shows it
    Ref<AudioSource> Audio;   // pause sound
    Ref<AudioSource> Audio2;  // resume sound
    float vol = 1;            // the master volume to restore ("Volume")

    void Start() override;
    void Pause();
    void Resume();
    void Restart();
    void Menue();  // the scene change itself is bound beside it (Szenen.Menu)

    bool freeze_pending() const { return routine_running(freeze_); }

private:
    RoutineHandle freeze_;
    Routine Freeze();
    void leave_pause();
};

}  // namespace korvalin
