/*
 * Opens an SDL device for 32-bit float samples and feeds it from a Mixer. The constructor builds
 * the bank and mixer from the rate and channel count the device really got, then unpauses it. From
 * then on SDL calls fill for each buffer, while sync passes world state to the same mixer. If
 * opening fails, mixer_ stays null and sync does nothing.
 */
#include "platform/sdl/audio_output.h"

#include <fmt/format.h>

namespace korvalin::sdl {

AudioOutput::AudioOutput(const std::filesystem::path& sounds, Log& log) : log_(log) {
#if defined(__linux__) && !defined(__ANDROID__)
    // Without sound cards ALSA can only fail, and it fails loudly on standard
    // error; a sound server may still be reachable.
    std::error_code ec;
    // A driver chosen through the environment wins over this hint, which must be set before the
    // audio subsystem starts.
    if (!SDL_getenv("SDL_AUDIODRIVER") && !std::filesystem::exists("/dev/snd", ec))
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio,jack");
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.debug(fmt::format("audio: no sound device ({}); the game runs silent", SDL_GetError()));
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only rate and channels may differ from the request, so SDL converts the format if needed and
    // fill can rely on floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        log_.debug(fmt::format("audio: no sound device ({}); the game runs silent", SDL_GetError()));
        return;
    }
    bank_.emplace(sounds, have.freq, log_);
    mixer_ = std::make_unique<Mixer>(have.channels);
    // The device opens paused, so no callback can run before the mixer exists.
    SDL_PauseAudioDevice(device_, 0);
    log_.debug(fmt::format("audio: {} Hz, {} channels", have.freq, static_cast<int>(have.channels)));
}

AudioOutput::~AudioOutput() {
    // Closing comes first because the callback uses mixer_, which is destroyed after this body.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::sync(const World& world, float master_volume) {
    if (mixer_) mixer_->sync(world, master_volume, *bank_, log_);
}

void AudioOutput::fill(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    if (!out->mixer_) {
        SDL_memset(stream, 0, static_cast<std::size_t>(bytes));
        return;
    }
    // A frame is one sample per channel: 8192 bytes in stereo is 8192 / (4 * 2) = 1024 frames.
    const auto frames = static_cast<std::size_t>(bytes) /
                        (sizeof(float) * static_cast<std::size_t>(out->mixer_->channels()));
    out->mixer_->mix(samples, frames);
}

}  // namespace korvalin::sdl
