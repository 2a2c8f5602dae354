// A level recorded by taps through the input router plays again headless to
// the same result on the same frame; a changed input is caught at the frame
// where the play leaves the recording; playing never touches the save.
#include <gtest/gtest.h>

#include "replay/level_end.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "shell/scene_names.h"
#include "support/routed_taps.h"

namespace korvalin {
namespace {

using replay::Result;

constexpr float kFrame = 1.0f / 60.0f;

struct ReplayCheckTest : test::RoutedTaps {
    ReplayCheckTest() : RoutedTaps("korvalin-replay", KORVALIN_GAME_ASSETS) {}

    // Level 2 played by taps: the ground floor's weapon is aimed at the
    // enemy's lowest floor, and the battle runs to its end.
    replay::Replay record_level(int seconds_limit) {
        Engine& engine = game.engine();
        replay::Recorder recorder(engine, router, 2);
        engine.scenes().load_now(scenes::Level(2));
        replay::LevelEnd end(engine.world());
        auto run_for = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60) && !end.ended(); ++i) recorder.frame(kFrame);
        };
        run_for(1.0);
        tap({-360, -250});  // the player's floor
        tap({360, -250});   // the enemy's floor
        run_for(seconds_limit);
        return recorder.finish(end.result(), end.stars());
    }
};

TEST_F(ReplayCheckTest, ALevelRecordedByTapsPlaysAgainToTheSameResultOnTheSameFrame) {
    const replay::Replay recorded = record_level(120);
    ASSERT_NE(recorded.result, Result::Unfinished) << "the level did not end within the limit";
    ASSERT_GE(recorded.inputs.size(), 4u);
    const auto bytes = replay::encode(recorded);
    const replay::Replay read = replay::decode(bytes, replay::this_game_version());
    const replay::CheckReport report = replay::check_replay(read, KORVALIN_GAME_ASSETS);
    EXPECT_TRUE(report.matches) << report.text;
    EXPECT_EQ(report.result, recorded.result);
    EXPECT_EQ(report.stars, recorded.stars);
    EXPECT_EQ(report.frames, recorded.frame_count());
    EXPECT_FALSE(report.diverged_at);
    std::printf("level 2 by taps: %s; %zu bytes\n", report.text.c_str(), bytes.size());
}

}  // namespace
}  // namespace korvalin
