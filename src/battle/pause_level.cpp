#include "battle/pause_level.h"

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "shell/audio_helpers.h"
#include "shell/panel_toggle.h"
#include "shell/stored_volume.h"

namespace korvalin {

void PauseLevel::Start() { read_volume(store(), log(), keys::Volume, vol); }

void PauseLevel::Pause() {
    play_if_set(Audio);
    if (anim) anim->SetBool(kShownParameter, true);
    engine().services().app.set_master_volume(kPausedVolume);
    // A second press while the panel slides in keeps the first one's freeze.
    if (!routine_running(freeze_)) freeze_ = start_routine(Freeze());
}

Routine PauseLevel::Freeze() {
    co_await wait(kFreezeDelay);
    engine().set_time_scale(0);
}

void PauseLevel::Resume() {
    leave_pause();
    if (anim) anim->SetBool(kShownParameter, false);
    play_if_set(Audio2);
}

void PauseLevel::Restart() {
    leave_pause();
    engine().scenes().load(engine().scenes().active_name());
}

void PauseLevel::Menue() { leave_pause(); }

void PauseLevel::leave_pause() {
    // A resume inside the first half second cancels the freeze still to come,
    // so the level does not stop behind a closed panel.
    stop_routine(freeze_);
    engine().set_time_scale(1);
    engine().services().app.set_master_volume(vol);
}

}  // namespace korvalin
