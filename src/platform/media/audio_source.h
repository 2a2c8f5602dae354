#pragma once
// An audio source: a sound recipe by name, volume, looping, and its playing
// state. The sound plays in real time (pausing the game does not stop it);
// the window layer mixes every playing source with the master volume.
#include <string>

#include "platform/core/component.h"

namespace korvalin {

class AudioSource : public Component {
public:
    static constexpr std::string_view kTypeName = "AudioSource";

    std::string clip;  // name of a sound recipe in assets/sounds
    float volume = 1;
    bool loop = false;
    bool play_on_awake = false;
    float length = 1;               // seconds of one pass of the clip
    std::string state = "stopped";  // "playing", "paused" or "stopped"

    void Awake() override;
    void Update() override;

    void Play();  // from the start
    void Pause();
    void UnPause();  // on from where it was paused
    void Stop();
    bool isPlaying() const { return state == "playing"; }
    float position() const { return position_; }
    // Counts starts, so the window layer can restart its voice.
    unsigned plays() const { return plays_; }

private:
    float position_ = 0;
    unsigned plays_ = 0;
};

}  // namespace korvalin
