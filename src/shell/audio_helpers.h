#pragma once
// Small audio steps shared by the shell's components.
#include "platform/media/audio_source.h"

namespace korvalin {

// Resumes a paused source, starts a stopped one, leaves a playing one alone.
inline void start_or_resume(AudioSource& source) {
    if (source.state == "paused") source.UnPause();
    else if (!source.isPlaying()) source.Play();
}

template <class R>
void play_if_set(const R& source) {
    if (source) source->Play();
}

template <class R>
void pause_if_set(const R& source) {
    if (source) source->Pause();
}

}  // namespace korvalin
