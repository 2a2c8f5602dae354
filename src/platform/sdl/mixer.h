#pragma once
// Mixes the world's audio sources into the output. Each source that plays
// gets a voice on its clip; the voice follows the source's state once a
// frame: Play starts it over, Pause holds its place, UnPause goes on from
// there, Stop (or the object going away) fades it out. Gains are the
// source's volume times the master volume, ramped so changes do not click.
// Pure C++ (no SDL): the audio device calls mix() from its own thread.
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/sdl/sound_bank.h"

namespace korvalin {

class AudioSource;

class Mixer {
public:
    explicit Mixer(int channels = 2) : channels_(channels) {}

    // Main thread, once a frame.
    void sync(const World& world, float master_volume, SoundBank& bank, Log& log);
    // Audio thread: fills `frames` frames of interleaved samples.
    void mix(float* out, std::size_t frames);

    int channels() const { return channels_; }
    std::size_t voice_count() const;
    // Where the voice of a source is in its clip, in samples (tests and tools).
    std::optional<std::size_t> position_of(const AudioSource& source) const;

private:
    struct Voice {
        ObjectId object;
        const AudioSource* source = nullptr;
        std::string clip_name;
        std::shared_ptr<const SoundClip> clip;
        std::size_t position = 0;
        float gain = 0, target = 0;
        bool playing = false;
        bool loop = false;
        bool ending = false;  // fading out, then removed
        unsigned plays = 0;
    };
    int channels_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::set<std::string> length_warned_;
};

}  // namespace korvalin
