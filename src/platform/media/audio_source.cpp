/*
 * Tracks a sound's state and position by real time; Update advances only a playing source, and the
 * controls switch the state.
 */
#include "platform/media/audio_source.h"

#include "platform/core/game_time.h"

namespace korvalin {

void AudioSource::Awake() {
    if (play_on_awake) Play();
}

void AudioSource::Update() {
    if (state != "playing") return;
    position_ += time().real_delta;
    if (position_ >= length) {
        // A long frame may span several passes, hence the loop; a length of 0 would never leave
        // it, so that case stops.
        if (loop && length > 0) {
            while (position_ >= length) position_ -= length;
        } else {
            position_ = 0;
            state = "stopped";
        }
    }
}

void AudioSource::Play() {
    position_ = 0;
    state = "playing";
    ++plays_;
}

void AudioSource::Pause() {
    if (state == "playing") state = "paused";
}

void AudioSource::UnPause() {
    if (state == "paused") state = "playing";
}

void AudioSource::Stop() {
    position_ = 0;
    state = "stopped";
}

}  // namespace korvalin
