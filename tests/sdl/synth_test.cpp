// The synthesizer: recipes render to the expected number of samples, make
// sound where the notes are and silence where they are not, and every recipe
// the game ships renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/media/synth.h"

namespace korvalin {
namespace {

using nlohmann::json;

// Looks at samples from `from` up to but not including `to`, clipped to the buffer, so the
// defaults cover everything and an empty range gives 0.
float peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

// Zero crossings per second, a rough measure of pitch.
double crossings_per_second(const std::vector<float>& s, std::size_t from, std::size_t to, int rate) {
    int n = 0;
    // Each sample is compared with the one before it, hence the start at from + 1. The range is
    // not clipped here, so `to` must not exceed the buffer and must lie above `from`.
    for (std::size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    // A sine crosses zero twice a cycle, so the result is double the frequency: 242 crossings in
    // 2200 samples at 8000 a second (0.275 s) give 880, which is 440 Hz.
    return n / (static_cast<double>(to - from) / rate);
}

TEST(NoteFrequency, NamesGiveEqualTemperedPitches) {
    EXPECT_NEAR(*note_frequency("A4"), 440.0f, 0.01f);
    EXPECT_NEAR(*note_frequency("A5"), 880.0f, 0.01f);
    // C4 lies nine semitones below A4: 440 * 2^(-9/12) is about 261.63.
    EXPECT_NEAR(*note_frequency("C4"), 261.63f, 0.01f);
    EXPECT_NEAR(*note_frequency("C#4"), *note_frequency("Db4"), 0.001f);
    // Octave numbers change at C, so B3 is one semitone below C4, not eleven above it.
    EXPECT_NEAR(*note_frequency("B3") * std::pow(2.0f, 1.0f / 12), *note_frequency("C4"), 0.01f);
    // An unknown letter, a missing octave and trailing text each give an empty result instead of a
    // guess.
    EXPECT_FALSE(note_frequency("H4"));
    EXPECT_FALSE(note_frequency("A"));
    EXPECT_FALSE(note_frequency("A4x"));
}

TEST(Synth, OneNoteRendersItsLengthPlusReleaseAndSounds) {
    const json doc = json::parse(R"({"layers": [{"wave": "sine", "volume": 0.5,
        "envelope": {"attack": 0.01, "decay": 0.0, "sustain": 1, "release": 0.1},
        "notes": [{"at": 0.2, "length": 0.3, "note": "A4"}]}]})");
    const SoundRecipe r = parse_sound_recipe(doc, "test");
    // The start 0.2, the length 0.3 and the release 0.1 add up to 0.6 s, or 4800 samples at 8000 a
    // second.
    EXPECT_NEAR(r.length, 0.6, 1e-6);
    const auto s = render_sound(r, 8000);
    ASSERT_EQ(s.size(), 4800u);
    EXPECT_EQ(peak(s, 0, 1600), 0.0f) << "silent before the note starts";
    // The note is held from sample 1600 to 4000. The window starts after the 80 samples of attack
    // and ends before the release, so only the sustain level is measured.
    EXPECT_NEAR(peak(s, 1700, 3900), 0.5f, 0.01f) << "the sustained note at the layer's volume";
    EXPECT_NEAR(crossings_per_second(s, 1700, 3900, 8000), 880.0, 20.0) << "A4 crosses zero 880 times a second";
    // The release takes 800 samples, so a linear fade from 0.5 is at 0.0125 with 20 samples left.
    EXPECT_LT(peak(s, 4780, 4800), 0.02f) << "faded out by the end of the release";
}

TEST(Synth, ExplicitLengthWins) {
    const json doc = json::parse(
        R"({"length": 2, "layers": [{"wave": "square", "notes": [{"length": 0.1, "note": 200}]}]})");
    // The note alone would end after 0.1 s; the stated 2 s at 22050 samples a second make 44100.
    EXPECT_EQ(render_sound(parse_sound_recipe(doc, "t"), 22050).size(), 44100u);
}

TEST(Synth, PatternSetsTheLoopLengthAndHoldsNotes) {
    // 120 beats a minute, 2 steps a beat: a step is 0.25 s; 8 steps make 2 s.
    const json doc = json::parse(R"({"loop": true, "tempo": 120, "steps_per_beat": 2, "layers": [
        {"wave": "triangle", "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "release": 0.01},
         "pattern": "C4 - - . | . . E4 ."}]})");
    const SoundRecipe r = parse_sound_recipe(doc, "t");
    EXPECT_NEAR(r.length, 2.0, 1e-9);
    // Only the two named notes become entries. Holds lengthen the note before them, rests add
    // nothing, and the bar line takes no step.
    ASSERT_EQ(r.layers[0].notes.size(), 2u);
    EXPECT_NEAR(r.layers[0].notes[0].length, 0.75, 1e-9) << "\"-\" holds the note two more steps";
    // E4 is on the seventh step, so six steps of 0.25 s come before it.
    EXPECT_NEAR(r.layers[0].notes[1].start, 1.5, 1e-9);
    const auto s = render_sound(r, 8000);
    ASSERT_EQ(s.size(), 16000u);
    // C4 covers samples 0 to 6000 and its release 80 more; E4 starts at 12000. The windows keep
    // clear of these edges, so attack and release cannot blur sound with silence.
    EXPECT_GT(peak(s, 100, 5900), 0.3f);
    EXPECT_LT(peak(s, 6200, 11900), 0.01f) << "the rests are silent";
    EXPECT_GT(peak(s, 12100, 13900), 0.3f);
}

TEST(Synth, ShorterPatternRepeatsToFillTheLongest) {
    const json doc = json::parse(R"({"tempo": 60, "steps_per_beat": 1, "layers": [
        {"wave": "sine", "pattern": "A3 . . ."},
        {"wave": "noise", "pattern": "x ."}]})");
    // A step is one second here. The first pattern lasts four seconds and the second two, so the
    // single "x" is played at 0 and again at 2.
    const SoundRecipe r = parse_sound_recipe(doc, "t");
    EXPECT_NEAR(r.length, 4.0, 1e-9);
    EXPECT_EQ(r.layers[0].notes.size(), 1u);
    ASSERT_EQ(r.layers[1].notes.size(), 2u);
    EXPECT_NEAR(r.layers[1].notes[1].start, 2.0, 1e-9);
}

TEST(Synth, LoopWrapsItsReleaseTailToTheStart) {
    const json doc = json::parse(R"({"loop": true, "length": 1, "layers": [{"wave": "sine", "volume": 1,
        "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "release": 0.5},
        "notes": [{"at": 0.8, "length": 0.2, "note": 300}]}]})");
    // The note ends exactly at the loop's end, so its whole 0.5 s release lies beyond it. The
    // first 800 samples, a tenth of a second, can only hold sound that was wrapped round.
    const auto s = render_sound(parse_sound_recipe(doc, "t"), 8000);
    EXPECT_GT(peak(s, 0, 800), 0.3f) << "the release after the end sounds at the loop's start";
    // The same recipe without "loop" is the counter-check: its tail is cut off at the stated
    // length and the start stays exactly silent.
    const json once = json::parse(R"({"length": 1, "layers": [{"wave": "sine", "volume": 1,
        "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "release": 0.5},
        "notes": [{"at": 0.8, "length": 0.2, "note": 300}]}]})");
    EXPECT_EQ(peak(render_sound(parse_sound_recipe(once, "t"), 8000), 0, 800), 0.0f);
}

TEST(Synth, GlideChangesPitchOverTheNote) {
    // clang-format off
    const json doc = json::parse(R"({"layers": [{"wave": "sine", "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0},
        "notes": [{"length": 1, "note": 200, "to": 800}]}]})");
    // clang-format on
    const auto s = render_sound(parse_sound_recipe(doc, "t"), 16000);
    // Compares the first and last tenth of a second. A linear glide averages 230 Hz in the one and
    // 770 Hz in the other, a ratio of about 3.3, so 2.5 leaves room for counting error.
    EXPECT_LT(crossings_per_second(s, 0, 1600, 16000), crossings_per_second(s, 14400, 16000, 16000) / 2.5);
}

TEST(Synth, RenderingIsDeterministic) {
    // Noise is the wave that would differ between runs if its generator kept state or took a
    // changing seed.
    const json doc = json::parse(R"({"layers": [{"wave": "noise", "lowpass": 2000, "notes": [{"length": 0.2}]}]})");
    const SoundRecipe r = parse_sound_recipe(doc, "t");
    const auto a = render_sound(r, 11025), b = render_sound(r, 11025);
    EXPECT_EQ(a, b);
    EXPECT_GT(peak(a), 0.05f);
}

TEST(Synth, LoudRecipesAreKeptBelowFullScale) {
    const json doc = json::parse(
        R"({"volume": 4, "layers": [{"wave": "square", "volume": 4, "notes": [{"length": 0.1, "note": 100}]}]})");
    const auto s = render_sound(parse_sound_recipe(doc, "t"), 8000);
    // The volumes multiply to 16, far over full scale. The upper bound checks the limit, with a
    // little room for rounding, and the lower one that the sound was not turned down further than
    // needed.
    EXPECT_LE(peak(s), 0.98f + 1e-6f);
    EXPECT_GT(peak(s), 0.9f);
}

TEST(Synth, BadRecipesAreRefusedWithTheirName) {
    // Returns the refusal's message, or "accepted", which contains none of the texts looked for.
    // Only RecipeError is caught, so an exception of another type escapes and fails the test.
    auto refusal = [](const char* text) {
        try {
            parse_sound_recipe(json::parse(text), "boom");
        } catch (const RecipeError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_NE(refusal(R"({"layers": []})").find("sound \"boom\""), std::string::npos);
    EXPECT_NE(refusal(R"({"layers": [{"wave": "organ", "notes": [{"length": 1}]}]})").find("organ"), std::string::npos);
    EXPECT_NE(refusal(R"({"layers": [{"notes": [{"note": "Q9", "length": 1}]}]})").find("Q9"), std::string::npos);
    EXPECT_NE(refusal(R"({"layers": [{"notes": [{"note": "A4"}]}]})").find("length"), std::string::npos);
    // Bar lines alone take no time, so this pattern would have no length.
    EXPECT_NE(refusal(R"({"layers": [{"pattern": "| |"}]})").find("no steps"), std::string::npos);
    EXPECT_NE(refusal(R"({"layers": [{"wave": "sine"}]})").find("\"notes\" or a \"pattern\""), std::string::npos);
    // Values of another type than the recipe takes are refused too, not thrown past the reader.
    EXPECT_NE(refusal(R"({"layers": [{"wave": 5, "notes": [{"length": 1}]}]})").find("sound \"boom\""),
              std::string::npos);
    EXPECT_NE(refusal(R"({"layers": [7]})").find("sound \"boom\""), std::string::npos);
}

// Every shipped recipe parses and renders to its length with real sound in it.
TEST(ShippedSounds, EveryRecipeRendersAndSounds) {
    const std::filesystem::path dir = std::filesystem::path(KORVALIN_ASSETS) / "sounds";
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        // Counted because a folder without recipes would otherwise pass with nothing checked.
        ++count;
        std::ifstream in(e.path());
        const SoundRecipe r = parse_sound_recipe(json::parse(in), e.path().stem().string());
        const auto s = render_sound(r, 22050);
        // The length need not be a whole number of samples, so it is rounded to the nearest one.
        EXPECT_EQ(s.size(), static_cast<std::size_t>(std::llround(r.length * 22050))) << e.path().filename();
        EXPECT_GT(peak(s), 0.1f) << e.path().filename() << " is (nearly) silent";
        EXPECT_LE(peak(s), 0.98f + 1e-6f) << e.path().filename();
    }
    EXPECT_GE(count, 2) << "no recipes found in " << dir;
}

TEST(ShippedSounds, MusicLoopsAreLoops) {
    for (const char* name : {"menu_music", "battle_music"}) {
        std::ifstream in(std::filesystem::path(KORVALIN_ASSETS) / "sounds" / (std::string(name) + ".json"));
        // Stops here if the file does not open, before the parser is given an unreadable stream.
        ASSERT_TRUE(in) << name;
        const SoundRecipe r = parse_sound_recipe(json::parse(in), name);
        EXPECT_TRUE(r.loop) << name;
        EXPECT_GT(r.length, 5.0) << name << " is a loop of several bars";
    }
}

}  // namespace
}  // namespace korvalin
