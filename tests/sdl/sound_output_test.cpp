// The stored volumes reach what the player hears: the window's mixer is fed
// the engine's master volume and the sources' volumes once a frame, so a
// scene started with other stored volumes sounds that much quieter.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "game/game.h"
#include "platform/core/engine.h"
#include "platform/sdl/mixer.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "support/temp_folder.h"

namespace korvalin {
namespace {

constexpr int kRate = 8000;

class SoundOutputTest : public ::testing::Test {
protected:
    test::TempFolder folder{"korvalin-sound-output"};
    const std::filesystem::path& dir = folder.path();
    std::unique_ptr<Game> game;
    std::unique_ptr<SoundBank> bank;
    Mixer mixer{2};

    void SetUp() override {
        std::filesystem::create_directories(dir / "sounds");
        // The menu music as a steady tone, so loudness is easy to compare.
        std::ofstream(dir / "sounds" / "menu_music.json") << R"({"loop": true, "layers": [{"wave": "triangle",
            "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}, "notes": [{"length": 1, "note": 100}]}]})";
        game = std::make_unique<Game>(KORVALIN_GAME_ASSETS, dir / "save", 1);
        game->engine().log().set_echo(false);
        bank = std::make_unique<SoundBank>(dir / "sounds", kRate, game->engine().log());
    }
    void TearDown() override { game.reset(); }

    // What the window loop does each frame, then the loudest sample heard.
    float loudness_after_loading(const std::string& scene) {
        Engine& engine = game->engine();
        engine.scenes().load_now(scene);
        engine.frame(1.0f / 60);
        mixer.sync(engine.world(), engine.services().app.master_volume(), *bank, engine.log());
        std::vector<float> out(2 * kRate);
        mixer.mix(out.data(), kRate);  // a second: the gains have ramped to their targets
        float peak = 0;
        for (std::size_t i = out.size() / 2; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
        return peak;
    }
};

TEST_F(SoundOutputTest, StoredVolumesScaleTheMixedOutputOfTheNextScene) {
    const float defaults = loudness_after_loading("1.Szene");  // master 1, music 0.5
    ASSERT_GT(defaults, 0.05f);
    game->store().WriteFloat(keys::Volume, 0.25f);
    game->store().WriteFloat(keys::MusicVol, 0.8f);
    const float quieter = loudness_after_loading("Hauptmenue");
    EXPECT_NEAR(quieter / defaults, 0.25f * 0.8f / 0.5f, 0.01f);
    game->store().WriteFloat(keys::Volume, 0);
    EXPECT_EQ(loudness_after_loading("Builder"), 0.0f);
}

}  // namespace
}  // namespace korvalin
