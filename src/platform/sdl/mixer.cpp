/*
 * Plays the audio sources of a world by mixing one voice per source into an interleaved float
 * buffer. sync() compares the active, unstopped sources with voices_ and sets targets and flags;
 * mix() advances the voices, ramps their gains and removes finished fades. Both hold mutex_ while
 * they touch voices_, so they may run on different threads. A voice shares ownership of its clip,
 * so the samples outlive the source that started them.
 */
#include "platform/sdl/mixer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/media/audio_source.h"

namespace korvalin {

namespace {
constexpr float kRampPerSample = 1.0f / 480;  // a full change of gain takes 10 ms at 48 kHz
}

void Mixer::sync(const World& world, float master_volume, SoundBank& bank, Log& log) {
    // Gathered before the lock is taken, so clip lookups and logging do not hold up mix().
    struct Wanted {
        ObjectId object;
        const AudioSource* source;
        std::shared_ptr<const SoundClip> clip;
    };
    std::vector<Wanted> wanted;
    world.for_each([&](GameObject& o) {
        if (!o.active_in_hierarchy()) return;
        for (const auto& c : o.components()) {
            const auto* a = dynamic_cast<const AudioSource*>(c.get());
            if (!a || a->state == "stopped") continue;
            auto clip = bank.clip(a->clip);
            if (!clip) continue;
            // The insert comes last in the condition, so a clip name is recorded only on a
            // mismatch and warned about once.
            if (!a->loop && std::abs(clip->seconds() - a->length) > 0.05 && length_warned_.insert(a->clip).second)
                log.warning(
                    fmt::format("sound \"{}\" lasts {:.2f} s but the audio source on \"{}\" has length {:.2f} s",
                                a->clip, clip->seconds(), o.name(), a->length));
            wanted.push_back({o.id(), a, std::move(clip)});
        }
    });

    const std::lock_guard lock(mutex_);
    // Mark and sweep: each voice is presumed to be ending until a wanted source claims it below.
    for (Voice& v : voices_) v.ending = true;
    const float master = std::clamp(master_volume, 0.0f, 1.0f);
    for (const Wanted& w : wanted) {
        const AudioSource& a = *w.source;
        auto it = std::find_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) { return v.object == w.object && v.source == w.source; });
        const float target = std::clamp(a.volume, 0.0f, 1.0f) * master;
        // A new source, another clip or a changed play count needs a fresh voice; otherwise the
        // existing one continues from its position with updated settings.
        if (it == voices_.end() || it->clip_name != a.clip || it->plays != a.plays()) {
            Voice v;
            v.object = w.object;
            v.source = w.source;
            v.clip_name = a.clip;
            v.clip = w.clip;
            v.plays = a.plays();
            // A voice first heard mid-play (a source kept across a scene, say) starts where its source is.
            const auto at = static_cast<std::size_t>(std::max(0.0f, a.position()) * static_cast<float>(w.clip->rate));
            // The remainder wraps a looped source: 2.5 s at 48000 Hz is sample 120000, which in a
            // clip of 96000 samples becomes 24000. A restart begins at 0.
            v.position = it == voices_.end() && !w.clip->samples.empty() ? at % w.clip->samples.size() : 0;
            if (it != voices_.end() && it->plays != a.plays()) v.position = 0;
            // Starting at the target skips the ramp, so the attack of a sound is not softened.
            v.gain = target;
            if (it != voices_.end()) *it = v;
            else it = voices_.insert(voices_.end(), v);
        }
        it->ending = false;
        it->playing = a.state == "playing";
        it->loop = a.loop;
        it->target = target;
    }
}

void Mixer::mix(float* out, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(channels_);
    std::fill(out, out + frames * channels, 0.0f);
    const std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        // A paused voice is skipped without losing its position, and resumes there.
        if (!v.playing || !v.clip || v.clip->samples.empty()) continue;
        const auto& s = v.clip->samples;
        const float target = v.ending ? 0.0f : v.target;
        for (std::size_t i = 0; i < frames; ++i) {
            if (v.position >= s.size()) {
                if (!v.loop) break;
                v.position = 0;
            }
            // Each sample moves the gain by at most one step, and min and max stop it exactly at
            // the target. A fade from 0.25 to 0 takes 120 samples, which avoids a click.
            if (v.gain < target) v.gain = std::min(target, v.gain + kRampPerSample);
            else if (v.gain > target) v.gain = std::max(target, v.gain - kRampPerSample);
            const float x = s[v.position++] * v.gain;
            // The clip's single stream of samples goes to each channel alike.
            for (std::size_t ch = 0; ch < channels; ++ch) out[i * channels + ch] += x;
        }
    }
    // A paused voice never reaches the ramp above, so once it is ending it is removed without a
    // fade.
    std::erase_if(voices_, [](const Voice& v) { return v.ending && (v.gain <= 0 || !v.playing); });
    // Clamped after summing, since several loud voices together can exceed full scale.
    for (std::size_t i = 0; i < frames * channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::size_t Mixer::voice_count() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(),
                                                  [](const Voice& v) { return !v.ending; }));
}

// Counted in samples of the clip. The source's address serves only as an identity here, and fading
// voices are passed over.
std::optional<std::size_t> Mixer::position_of(const AudioSource& source) const {
    const std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.source == &source && !v.ending) return v.position;
    return std::nullopt;
}

}  // namespace korvalin
