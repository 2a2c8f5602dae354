#pragma once
// The synthesizer behind every sound of the game: a recipe in the data
// (assets/sounds/NAME.json) is rendered once into mono samples that the
// window layer mixes. No audio files are needed.
//
// A recipe is a list of layers, each an oscillator or noise playing notes:
//   {
//     "volume": 0.8,                       whole-sound gain (default 1)
//     "length": 1.5,                       seconds; default: the end of the last note's release,
//                                          or for patterns the longest pattern
//     "loop": true,                        a release past the end wraps to the start
//     "tempo": 120, "steps_per_beat": 4,   the step of patterns: 60 / tempo / steps_per_beat seconds
//     "echo": {"delay": 0.3, "feedback": 0.35, "mix": 0.3},
//     "layers": [{
//       "wave": "square",                  sine, square, triangle, saw or noise
//       "duty": 0.25, "volume": 0.4,
//       "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.6, "release": 0.2},
//       "lowpass": 3000, "highpass": 80,   one-pole filters in Hz (0: off)
//       "vibrato": {"rate": 5, "depth": 0.2},  Hz and semitones
//       "sweep": -12,                      semitones the pitch glides over each note
//       "notes": [{"at": 0, "length": 0.1, "note": "C5", "to": "C4", "velocity": 1}],
//       "pattern": "C4 - E4 . G4 - - . | A3 . . ."   one token a step: a note, "-" holds,
//                                                     "." rests, "x" a hit at `freq`, "|" is ignored
//       "freq": 440                        Hz of "x" hits (noise: the rate of new random values)
//     }]
//   }
// Notes take names ("A4" = 440 Hz, "C#5", "Bb3") or numbers in Hz.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;  // level held after the decay, 0..1
    float release = 0.05f;
    // The level at `t` seconds after a note of `length` seconds began.
    float level(double t, double length) const;
};

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct SynthNote {
    double start = 0;      // seconds
    double length = 0;     // seconds before the release begins
    float freq = 440;      // Hz at the start
    float freq_end = 440;  // Hz at the end of `length` (a glide)
    float velocity = 1;
};

struct SynthLayer {
    Wave wave = Wave::Square;
    float duty = 0.5f;
    float volume = 0.5f;
    Envelope envelope;
    float lowpass = 0;
    float highpass = 0;
    float vibrato_rate = 0;
    float vibrato_depth = 0;  // semitones
    std::vector<SynthNote> notes;
};

struct Echo {
    float delay = 0;
    float feedback = 0;
    float mix = 0;
};

struct SoundRecipe {
    double length = 0;  // seconds
    bool loop = false;
    float volume = 1;
    Echo echo;
    std::vector<SynthLayer> layers;
};

// Hz of a note name ("A4", "C#5", "Eb2"); nothing if it is not one.
std::optional<float> note_frequency(std::string_view name);

// Reads a recipe; `name` is used in messages. Throws RecipeError.
SoundRecipe parse_sound_recipe(const nlohmann::json& doc, const std::string& name);

// Renders a recipe to mono samples in -1..1: exactly round(length * rate) of them.
std::vector<float> render_sound(const SoundRecipe& recipe, int sample_rate);

}  // namespace korvalin
