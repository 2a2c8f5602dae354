/*
 * Turns a JSON sound recipe into one channel of float samples. The reader checks the values
 * against their ranges, expands step patterns into timed notes and settles the sound's length,
 * throwing RecipeError for bad data. Rendering then makes a buffer of that length, in which the
 * layers are synthesised, filtered and summed one after another, before the echo, the volume and
 * the peak limit are applied to the sum. The stages share no state beyond the recipe and that
 * buffer, and the noise is seeded by layer position, so equal input gives equal samples.
 */
#include "platform/media/synth.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "platform/core/json_limits.h"

namespace korvalin {

using nlohmann::json;

// The release fades from the level reached when the note ends, even if that cuts the attack short.
// With attack 0.1, length 0.05 and release 0.2, the note ends at level 0.5, and at t = 0.15 half
// the release has passed, giving 0.25.
float Envelope::level(double t, double length) const {
    auto held = [this](double at) {
        if (at < 0) return 0.0;
        // A zero attack or decay never reaches its division, because the range tested before it is
        // then empty.
        if (at < attack) return at / attack;
        if (at < attack + decay) return 1.0 - (1.0 - sustain) * (at - attack) / decay;
        return static_cast<double>(sustain);
    };
    if (t < 0) return 0;
    if (t < length) return static_cast<float>(held(t));
    const double after = t - length;
    // Tested before the division below, so a release of zero ends the note at once.
    if (release <= 0 || after >= release) return 0;
    return static_cast<float>(held(length) * (1.0 - after / release));
}

// Reads a letter, an optional # or b, and an octave that may be negative; anything else gives
// nothing. "A4" becomes number 69 and 440 Hz, and "Bb3" becomes 58 and about 233 Hz.
std::optional<float> note_frequency(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    // Semitones above C, as octaves are counted from C: A and B lie above the C of the same
    // number.
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Clears the ASCII case bit, so "a4" reads like "A4". A b in first place is the note B; in
    // second place it is a flat.
    const char letter = static_cast<char>(name[0] & ~0x20);
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitone[letter - 'A'];
    std::size_t i = 1;
    // The result may leave 0..11, which the sum below absorbs: "Cb4" gives -1 and so 59, the same
    // as "B3".
    if (name[i] == '#') ++semitone, ++i;
    else if (name[i] == 'b') --semitone, ++i;
    if (i >= name.size()) return std::nullopt;
    bool negative = false;
    if (name[i] == '-') negative = true, ++i;
    if (i >= name.size()) return std::nullopt;
    int octave = 0;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        octave = octave * 10 + (name[i] - '0');
    }
    if (negative) octave = -octave;
    const int midi = (octave + 1) * 12 + semitone;
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

namespace {

class RecipeReader {
public:
    explicit RecipeReader(std::string name) : name_(std::move(name)) {}

    [[noreturn]] void fail(const std::string& why) const {
        throw RecipeError(fmt::format("sound \"{}\": {}", name_, why));
    }

    // The fallback is returned without a range check, so a caller can pass a value outside the
    // range to recognise a missing key.
    float number(const json& j, const char* key, float fallback, float min, float max) const {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number()) fail(fmt::format("\"{}\" needs a number", key));
        const float v = j[key].get<float>();
        // Written as a negated test so that NaN, which fails both comparisons, is refused too.
        if (!(v >= min && v <= max)) fail(fmt::format("\"{}\" is {}, it must be from {} to {}", key, v, min, max));
        return v;
    }

    // Zero is refused here, so white noise is had by leaving "freq" out of a noise layer and not
    // by writing 0.
    float frequency(const json& v, const char* what) const {
        if (v.is_number()) {
            const float f = v.get<float>();
            if (!(f > 0 && f < 100000)) fail(fmt::format("{} {} Hz is out of range", what, f));
            return f;
        }
        if (v.is_string())
            if (auto f = note_frequency(v.get<std::string>())) return *f;
        fail(fmt::format("{} needs a note name like \"A4\" or a number in Hz, not {}", what, json_excerpt(v)));
    }

    // A missing wave means square. A value that is not a string makes the JSON library throw,
    // which parse_sound_recipe turns into a RecipeError.
    Wave wave(const json& layer) const {
        const std::string w = layer.value("wave", std::string("square"));
        if (w == "sine") return Wave::Sine;
        if (w == "square") return Wave::Square;
        if (w == "triangle") return Wave::Triangle;
        if (w == "saw") return Wave::Saw;
        if (w == "noise") return Wave::Noise;
        fail(fmt::format("wave \"{}\" is not sine, square, triangle, saw or noise", w));
    }

    Envelope envelope(const json& layer) const {
        Envelope e;
        if (!layer.contains("envelope")) return e;
        const json& j = layer["envelope"];
        if (!j.is_object()) fail("\"envelope\" needs {\"attack\", \"decay\", \"sustain\", \"release\"}");
        e.attack = number(j, "attack", e.attack, 0, 10);
        e.decay = number(j, "decay", e.decay, 0, 10);
        e.sustain = number(j, "sustain", e.sustain, 0, 1);
        e.release = number(j, "release", e.release, 0, 10);
        return e;
    }

    // A pattern's notes, one token a step; returns the pattern's length in seconds.
    double pattern(const std::string& text, double step, float hit_freq, float glide,
                   std::vector<SynthNote>& out) const {
        // With a step of 0.125 s, "C4 - . x | E4" gives C4 at 0 for 0.25 s, a hit at 0.375 and E4
        // at 0.5. That is five steps, so 0.625 s is returned.
        std::istringstream in(text);
        std::string token;
        int steps = 0;
        // The open note is kept as an index because push_back may move the notes and leave a
        // pointer dangling.
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t open = kNone;  // the note a "-" extends
        while (in >> token) {
            if (token == "|") continue;
            const double at = steps * step;
            ++steps;
            if (token == ".") {
                open = kNone;
            } else if (token == "-") {
                // After a rest or at the very start there is no note to extend, and the step
                // passes as silence.
                if (open != kNone) out[open].length += step;
            } else {
                // The token is wrapped as a JSON string, so a bare number such as 440 is read as a
                // note name and refused.
                const float f = token == "x" ? hit_freq : frequency(json(token), "pattern note");
                out.push_back(SynthNote{at, step, f, f * glide, 1});
                open = out.size() - 1;
            }
        }
        if (steps == 0) fail("\"pattern\" has no steps");
        return steps * step;
    }

    SoundRecipe read(const json& doc) {
        if (!doc.is_object()) fail("a recipe must be a JSON object");
        SoundRecipe r;
        r.volume = number(doc, "volume", 1, 0, 4);
        r.loop = doc.value("loop", false);
        const float tempo = number(doc, "tempo", 120, 1, 1000);
        const float steps_per_beat = number(doc, "steps_per_beat", 4, 1, 64);
        // Seconds per step: tempo 120 with 4 steps per beat gives 60 / 120 / 4 = 0.125.
        const double step = 60.0 / tempo / steps_per_beat;
        if (doc.contains("echo")) {
            const json& e = doc["echo"];
            if (!e.is_object()) fail("\"echo\" needs {\"delay\", \"feedback\", \"mix\"}");
            r.echo.delay = number(e, "delay", 0.25f, 0.001f, 5);
            r.echo.feedback = number(e, "feedback", 0.3f, 0, 0.95f);
            r.echo.mix = number(e, "mix", 0.3f, 0, 1);
        }
        if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty())
            fail("\"layers\" needs a list of at least one layer");

        double pattern_length = 0;
        double tail = 0;  // end of the last note's release
        // Runs parallel to r.layers, with 0 for a layer without a pattern; both must grow together
        // in the loop.
        std::vector<double> layer_patterns;
        for (const json& lj : doc["layers"]) {
            if (!lj.is_object()) fail("each layer must be a JSON object");
            SynthLayer layer;
            layer.wave = wave(lj);
            layer.duty = number(lj, "duty", 0.5f, 0.01f, 0.99f);
            layer.volume = number(lj, "volume", 0.5f, 0, 4);
            layer.envelope = envelope(lj);
            layer.lowpass = number(lj, "lowpass", 0, 0, 50000);
            layer.highpass = number(lj, "highpass", 0, 0, 50000);
            if (lj.contains("vibrato")) {
                const json& v = lj["vibrato"];
                if (!v.is_object()) fail("\"vibrato\" needs {\"rate\", \"depth\"}");
                layer.vibrato_rate = number(v, "rate", 5, 0, 100);
                layer.vibrato_depth = number(v, "depth", 0.2f, 0, 24);
            }
            // Turns the sweep from semitones into a frequency ratio: 12 gives 2, -12 gives 0.5 and
            // 0 leaves the pitch alone.
            const float glide = static_cast<float>(std::pow(2.0, number(lj, "sweep", 0, -96, 96) / 12.0));
            // Noise without a frequency gets 0, which render_layer takes as a request for a new
            // random value per sample.
            const float hit_freq = lj.contains("freq") ? frequency(lj["freq"], "\"freq\"")
                                                       : (layer.wave == Wave::Noise ? 0.0f : 440.0f);
            double own_pattern = 0;
            if (lj.contains("notes")) {
                if (!lj["notes"].is_array()) fail("\"notes\" needs a list");
                for (const json& nj : lj["notes"]) {
                    if (!nj.is_object()) fail("each note must be a JSON object");
                    SynthNote n;
                    n.start = number(nj, "at", 0, 0, 3600);
                    // -1 lies outside the allowed range, so it can come back only when the key is
                    // missing, which the next line relies on.
                    n.length = number(nj, "length", -1, 0.0005f, 3600);
                    if (n.length < 0) fail("a note needs a \"length\" in seconds");
                    n.freq = nj.contains("note") ? frequency(nj["note"], "\"note\"") : hit_freq;
                    // A given "to" replaces the layer's sweep for this note.
                    n.freq_end = nj.contains("to") ? frequency(nj["to"], "\"to\"") : n.freq * glide;
                    n.velocity = number(nj, "velocity", 1, 0, 4);
                    layer.notes.push_back(n);
                }
            }
            if (lj.contains("pattern")) {
                if (!lj["pattern"].is_string()) fail("\"pattern\" needs a text of steps");
                own_pattern = pattern(lj["pattern"].get<std::string>(), step, hit_freq, glide, layer.notes);
                pattern_length = std::max(pattern_length, own_pattern);
            }
            // A pattern made of rests alone ends up here as well, since it adds no notes.
            if (layer.notes.empty()) fail("a layer needs \"notes\" or a \"pattern\"");
            for (const auto& n : layer.notes) tail = std::max(tail, n.start + n.length + layer.envelope.release);
            layer_patterns.push_back(own_pattern);
            r.layers.push_back(std::move(layer));
        }

        if (doc.contains("length")) {
            r.length = number(doc, "length", 0, 0.001f, 600);
        } else if (pattern_length > 0) {
            // Release time is left out so that a looped pattern keeps its beat; what rings on is
            // wrapped round by a loop and cut otherwise.
            r.length = pattern_length;
        } else {
            r.length = tail;
            if (r.echo.delay > 0 && r.echo.feedback > 0 && !r.loop) {
                // Counts the repeats until the echo has faded to 5 percent: feedback 0.3 gives
                // 2.49, rounded up to 3, so a delay of 0.25 adds 0.75 s. Feedback 0.95 would need
                // 59 and is held to 8.
                const double repeats = std::min(8.0, std::ceil(std::log(0.05) /
                                                               std::log(static_cast<double>(r.echo.feedback))));
                r.length += r.echo.delay * repeats;
            }
        }
        // A pattern shorter than the sound repeats to fill it.
        for (std::size_t i = 0; i < r.layers.size(); ++i) {
            const double p = layer_patterns[i];
            // Without this a zero step would keep the loop below running for ever.
            if (p <= 0) continue;
            auto& notes = r.layers[i].notes;
            // Taken before the copying starts, or the copies would be copied again. It also counts
            // the layer's listed notes, which repeat along with the pattern.
            const std::size_t once = notes.size();
            // The small margin keeps rounding from adding a repeat that starts right at the end. A
            // 2 s pattern in a 5 s sound is copied at 2 and 4.
            for (double offset = p; offset + 1e-9 < r.length; offset += p)
                for (std::size_t k = 0; k < once; ++k) {
                    SynthNote n = notes[k];
                    n.start += offset;
                    notes.push_back(n);
                }
        }
        return r;
    }

private:
    std::string name_;
};

// Band-limits the jump of a square or saw at a phase wrap (polyBLEP).
double blep(double phase, double step) {
    // step is the phase gained per sample. Just after the wrap the correction rises from -1 to 0,
    // and just before it from 0 to 1; elsewhere it is 0. A step of 0 matches neither range, so
    // nothing is divided by it.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A small deterministic noise source, so every render of a recipe is the same.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator repeat quickly. The result
        // runs from -1 to just under 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state_;
};

// Works in a buffer of its own so that the filters touch this layer alone, then adds the result to
// out.
void render_layer(const SynthLayer& layer, std::uint32_t seed, bool loop, int rate, std::vector<float>& out) {
    const std::size_t n_total = out.size();
    if (n_total == 0) return;
    std::vector<float> buf(n_total, 0.0f);
    Noise noise(seed);
    const double dt = 1.0 / rate;
    for (const SynthNote& note : layer.notes) {
        const auto first = static_cast<std::size_t>(std::llround(note.start * rate));
        const auto count = static_cast<std::size_t>(std::ceil((note.length + layer.envelope.release) * rate));
        // In a loop a note that starts past the end is kept, and its samples are folded back
        // below.
        if (!loop && first >= n_total) continue;
        double phase = 0;
        float held = noise.next();
        const double ratio = note.freq > 0 ? static_cast<double>(note.freq_end) / note.freq : 1.0;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = first + i;
            if (at >= n_total) {
                if (!loop) break;
                // The tail of a note sounds over the loop's beginning, so the join is not cut:
                // with 1000 samples, position 1050 lands on 50.
                at %= n_total;
            }
            const double t = static_cast<double>(i) * dt;
            const float env = layer.envelope.level(t, note.length);
            // The level is also 0 at the first moment of an attack, so silence ends the note only
            // once its length has passed.
            if (env <= 0 && t > note.length) break;
            // The glide is even in pitch, not in Hz: 440 to 880 passes 622 halfway. The cap at 1
            // holds the final pitch during the release.
            double f = note.freq * std::pow(ratio, std::min(1.0, t / note.length));
            if (layer.vibrato_depth > 0)
                f *= std::pow(2.0,
                              layer.vibrato_depth / 12.0 * std::sin(2 * std::numbers::pi * layer.vibrato_rate * t));
            // Capped so that the two correction ranges in blep cannot overlap. The phase itself
            // advances by the uncapped amount.
            const double step = std::min(0.5, f * dt);
            double v = 0;
            switch (layer.wave) {
                case Wave::Sine: v = std::sin(2 * std::numbers::pi * phase); break;
                case Wave::Square:
                    // The rise at the wrap and the fall at duty are corrected separately. The
                    // shift moves the fall to phase 0: with duty 0.25, phase 0.25 maps to 0.
                    v = (phase < layer.duty ? 1.0 : -1.0) + blep(phase, step) -
                        blep(std::fmod(phase + 1.0 - layer.duty, 1.0), step);
                    break;
                case Wave::Triangle: v = 4.0 * std::abs(phase - 0.5) - 1.0; break;
                case Wave::Saw: v = 2.0 * phase - 1.0 - blep(phase, step); break;
                case Wave::Noise: v = held; break;
            }
            phase += f * dt;
            if (phase >= 1.0) {
                // Removes all whole turns, as a high frequency may gain more than one per sample.
                // Pitched noise draws its next value here, once a period.
                phase -= std::floor(phase);
                if (layer.wave == Wave::Noise) held = noise.next();
            }
            if (layer.wave == Wave::Noise && note.freq <= 0) held = noise.next();  // white noise
            buf[at] += static_cast<float>(v) * env * note.velocity * layer.volume;
        }
    }
    // One-pole filters over the layer.
    if (layer.highpass > 0) {
        // Smoothing factor for the cutoff: 1000 Hz at a rate of 44100 gives about 0.13. The
        // high-pass subtracts this smoothed signal from the input, while the low-pass below keeps
        // it.
        const float a = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * layer.highpass / static_cast<float>(rate));
        float low = 0;
        for (float& s : buf) {
            low += a * (s - low);
            s -= low;
        }
    }
    if (layer.lowpass > 0) {
        const float a = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * layer.lowpass / static_cast<float>(rate));
        float low = 0;
        for (float& s : buf) {
            low += a * (s - low);
            s = low;
        }
    }
    for (std::size_t i = 0; i < n_total; ++i) out[i] += buf[i];
}

void apply_echo(const Echo& echo, bool loop, int rate, std::vector<float>& out) {
    const auto d = static_cast<std::size_t>(std::llround(echo.delay * rate));
    const std::size_t n = out.size();
    // A delay of no samples would make wet read the entry being written, and one as long as the
    // sound has no room to be heard; both leave the sound dry.
    if (d == 0 || d >= n || echo.mix <= 0) return;
    std::vector<float> wet(n, 0.0f);
    // A loop's echo carries over its end: two passes reach the steady state.
    const int passes = loop ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            if (i < d && !loop) continue;
            // Adding n first keeps the unsigned subtraction from wrapping below zero. In a loop
            // with n = 1000 and d = 300, sample 100 hears sample 800.
            const std::size_t from = (i + n - d) % n;
            // out stays dry until the last loop, so the repeats come from wet alone, each weaker
            // by the feedback.
            wet[i] = out[from] + echo.feedback * wet[from];
        }
    for (std::size_t i = 0; i < n; ++i) out[i] += echo.mix * wet[i];
}

}  // namespace

SoundRecipe parse_sound_recipe(const json& doc, const std::string& name) {
    try {
        return RecipeReader(name).read(doc);
    } catch (const json::exception& e) {  // a value of another type than asked for
        // Gives the library's type errors the same form and sound name as the reader's own
        // messages.
        throw RecipeError(fmt::format("sound \"{}\": {}", name, quote_excerpt(e.what())));
    }
}

std::vector<float> render_sound(const SoundRecipe& recipe, int sample_rate) {
    const auto n = static_cast<std::size_t>(std::llround(recipe.length * sample_rate));
    std::vector<float> out(n, 0.0f);
    // Layers get different seeds so that two noise layers do not coincide. Reordering layers
    // therefore changes their noise.
    std::uint32_t seed = 1;
    for (const SynthLayer& layer : recipe.layers) render_layer(layer, seed++, recipe.loop, sample_rate, out);
    apply_echo(recipe.echo, recipe.loop, sample_rate, out);
    float peak = 0;
    for (float& s : out) {
        s *= recipe.volume;
        peak = std::max(peak, std::abs(s));
    }
    // Keep the loudest recipes just under full scale rather than clipping them.
    if (peak > 0.98f)
        for (float& s : out) s *= 0.98f / peak;
    return out;
}

}  // namespace korvalin
