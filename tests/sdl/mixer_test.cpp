// The mixer follows the audio sources: playing, pausing in place, resuming,
// restarting, stopping, volumes and the master volume.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/media/audio_source.h"
#include "platform/sdl/mixer.h"
#include "sdl/world_fixture.h"
#include "support/temp_folder.h"

namespace korvalin {
namespace {

// At this rate the half-second tone comes to about 4000 frames; tests that must not run off its
// end mix fewer than that.
constexpr int kRate = 8000;

// Each test changes an AudioSource, calls sync() so the mixer takes the change over, then pulls
// frames with mix() and compares them with clip(). Without the sync a change to a source is not
// heard. The order of the fields matters: dir refers into folder, so folder must be built first.
struct MixerTest : testing::WorldFixture, ::testing::Test {
    test::TempFolder folder{"korvalin-mixer"};
    const std::filesystem::path& dir = folder.path();
    std::unique_ptr<SoundBank> bank;
    Mixer mixer{2};
    float master = 1;

    MixerTest() {
        // A half-second saw-like ramp would do; a steady tone is easy to check.
        std::ofstream(dir / "tone.json") << R"({"layers": [{"wave": "triangle", "volume": 0.8,
            "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}, "notes": [{"length": 0.5, "note": 100}]}]})";
        bank = std::make_unique<SoundBank>(dir, kRate, engine.log());
    }

    // The source is not yet playing. Its length is set by hand to the 0.5 of the recipe's note.
    AudioSource& source(const std::string& clip = "tone") {
        GameObject& o = object("Speaker", {0, 0, 0});
        AudioSource& a = engine.add_component<AudioSource>(o);
        a.clip = clip;
        a.length = 0.5f;
        return a;
    }
    void sync() { mixer.sync(engine.world(), master, *bank, engine.log()); }
    // Two interleaved floats per frame, so frame i has its left sample at 2 * i and its right one
    // at 2 * i + 1. Each call moves the playing voices on; the next call continues where this one
    // ended.
    std::vector<float> mix(std::size_t frames) {
        std::vector<float> out(frames * 2);
        mixer.mix(out.data(), frames);
        return out;
    }
    const std::vector<float>& clip() { return bank->clip("tone")->samples; }
};

float peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::abs(x));
    return p;
}

TEST_F(MixerTest, PlayingSourceSoundsItsClipAtItsVolumeOnBothChannels) {
    AudioSource& a = source();
    a.volume = 0.5f;
    a.Play();
    sync();
    const auto out = mix(400);
    for (std::size_t i = 0; i < 400; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], clip()[i] * 0.5f) << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]);
    }
    // 0.8 from the recipe times 0.5 from the source tops out near 0.4; passing 0.3 shows that the
    // loop did not merely compare silence with silence.
    EXPECT_GT(peak(out), 0.3f);
}

TEST_F(MixerTest, StoppedOrSilentSourcesMakeNoSound) {
    source();
    sync();
    EXPECT_EQ(mixer.voice_count(), 0u);
    EXPECT_EQ(peak(mix(256)), 0.0f);
}

TEST_F(MixerTest, PauseKeepsThePlaceAndUnPauseGoesOnFromIt) {
    AudioSource& a = source();
    a.Play();
    sync();
    mix(1000);
    a.Pause();
    sync();
    EXPECT_EQ(peak(mix(500)), 0.0f) << "paused: silent";
    // The 500 frames mixed while paused must not count: 1000 played before the pause, and 1000 it
    // stays.
    EXPECT_EQ(mixer.position_of(a), 1000u);
    a.UnPause();
    sync();
    const auto out = mix(300);
    for (std::size_t i = 0; i < 300; ++i) ASSERT_FLOAT_EQ(out[2 * i], clip()[1000 + i]) << i;
}

TEST_F(MixerTest, PlayAgainStartsOver) {
    AudioSource& a = source();
    a.Play();
    sync();
    mix(1500);
    a.Play();
    sync();
    EXPECT_EQ(mixer.position_of(a), 0u);
    const auto out = mix(10);
    EXPECT_FLOAT_EQ(out[2 * 5], clip()[5]);
}

TEST_F(MixerTest, StopFadesOutAndFreesTheVoice) {
    AudioSource& a = source();
    a.Play();
    sync();
    mix(100);
    a.Stop();
    sync();
    // The voice count drops at the sync already, while the fading tail is still to be mixed.
    EXPECT_EQ(mixer.voice_count(), 0u);
    const auto out = mix(1000);
    EXPECT_LT(std::abs(out[2 * 999]), 1e-6f) << "faded to silence";
    EXPECT_GT(peak(out), 0.0f) << "a short fade rather than a click";
    EXPECT_EQ(peak(mix(100)), 0.0f);
}

TEST_F(MixerTest, MasterVolumeScalesEverything) {
    AudioSource& a = source();
    a.Play();
    master = 0.25f;
    sync();
    const auto out = mix(200);
    for (std::size_t i = 0; i < 200; ++i) ASSERT_FLOAT_EQ(out[2 * i], clip()[i] * 0.25f);
    master = 0;
    sync();
    // A change of volume during play is not instant, so the ramp is mixed away before the check.
    // 200 + 2000 + 100 frames stay below the tone's 4000 or so, so the silence comes from the
    // master volume and not from the clip's end.
    mix(2000);  // the gain ramps down
    EXPECT_EQ(peak(mix(100)), 0.0f);
}

TEST_F(MixerTest, LoopingSourceWrapsAndOneShotEnds) {
    AudioSource& looped = source();
    looped.loop = true;
    looped.Play();
    sync();
    const std::size_t n = clip().size();
    mix(n);
    const auto again = mix(50);
    for (std::size_t i = 0; i < 50; ++i) ASSERT_FLOAT_EQ(again[2 * i], clip()[i]);
    looped.loop = false;
    // Playing again puts the source back at frame 0, so the next n frames are exactly one pass.
    looped.Play();
    sync();
    mix(n);
    EXPECT_EQ(peak(mix(100)), 0.0f) << "a one-shot is silent after its end";
}

TEST_F(MixerTest, DestroyedOrDeactivatedSourcesGoQuiet) {
    AudioSource& a = source();
    a.Play();
    sync();
    a.object().set_active(false);
    sync();
    EXPECT_EQ(mixer.voice_count(), 0u);
    AudioSource& b = source();
    b.Play();
    sync();
    EXPECT_EQ(mixer.voice_count(), 1u);
    engine.world().destroy(b.object());
    // destroy() alone is not enough here: the flush completes the removal, and b must not be used
    // after it.
    engine.world().flush_destroyed();
    sync();
    EXPECT_EQ(mixer.voice_count(), 0u);
}

TEST_F(MixerTest, MissingRecipeIsReportedOnceAndStaysSilent) {
    AudioSource& a = source("no_such_sound");
    a.Play();
    sync();
    // The second sync meets the same missing clip again and must not log another line.
    sync();
    EXPECT_EQ(mixer.voice_count(), 0u);
    int reports = 0;
    for (const auto& line : engine.log().lines()) reports += line.find("no_such_sound") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace korvalin
