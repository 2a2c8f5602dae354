#pragma once
// The audio device: the mixer's output at the device's rate. Without a
// device (a machine without sound) it says so once and the game runs silent.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/world.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/sound_bank.h"

namespace korvalin::sdl {

class AudioOutput {
public:
    AudioOutput(const std::filesystem::path& sounds, Log& log);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool open() const { return device_ != 0; }
    // Once a frame: the voices follow the world's audio sources.
    void sync(const World& world, float master_volume);

private:
    Log& log_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::unique_ptr<Mixer> mixer_;
    std::optional<SoundBank> bank_;

    static void fill(void* self, Uint8* stream, int bytes);
};

}  // namespace korvalin::sdl
