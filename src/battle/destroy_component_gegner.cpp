/*
 * Runs the timed ending as a static routine that is handed its owner, so another component can
 * start it too.
 */
#include "battle/destroy_component_gegner.h"

namespace korvalin {

void DestroyComponentGegner::Awake() { start_routine(PlayThenRemove(*this, time, Audio)); }

Routine DestroyComponentGegner::PlayThenRemove(Component& owner, double lifetime, Ref<AudioSource> sound) {
    // A lifetime of 3 waits 2 s, plays the sound, then waits 1 s more.
    co_await wait(lifetime - kSoundLead);
    if (sound) sound->Play();
    co_await wait(kSoundLead);
    owner.destroy(owner.object());
}

}  // namespace korvalin
