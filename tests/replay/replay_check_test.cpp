// A level recorded by taps through the input router plays again headless to
// the same result on the same frame; a changed input is caught at the frame
// where the play leaves the recording; playing never touches the save.
#include <gtest/gtest.h>

#include "battle/autoplay.h"
#include "battle/level_tuerme.h"
#include "battle/object_names.h"
#include "platform/sdl/painter.h"
#include "progress/keys.h"
#include "replay/level_end.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "replay/replay_runs.h"
#include "shell/scene_names.h"
#include "support/folder_contents.h"
#include "support/routed_taps.h"

namespace korvalin {
namespace {

using replay::Result;
using test::folder_listing;

constexpr float kFrame = 1.0f / 60.0f;

struct ReplayCheckTest : test::RoutedTaps {
    ReplayCheckTest() : RoutedTaps("korvalin-replay", KORVALIN_GAME_ASSETS) {}

    // Level 2 played by taps: the ground floor's weapon is aimed at the
    // enemy's lowest floor, and the battle runs to its end.
    // `frame_length` gives each frame's length (a window's frames differ).
    replay::Replay record_level(int seconds_limit, bool autoplay = false, std::function<float(int)> frame_length = {}) {
        Engine& engine = game.engine();
        replay::Recorder recorder(engine, router, 2, autoplay);
        replay::LevelEnd end(engine.world());
        auto run_for = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60) && !end.ended(); ++i) {
                // As the window does: the taps are read through the level's camera.
                router.set_world_view(camera_view(engine.world(), engine.time().real));
                recorder.frame(frame_length ? frame_length(i) : kFrame);
            }
        };
        run_for(1.0);
        tap({-360, -250});  // the player's floor
        tap({360, -250});   // the enemy's floor
        EXPECT_TRUE(engine.world().find("SpielerTurm/Slot0")->get<LevelTuerme>()->Target.get())
            << "the taps gave the ground floor no target";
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

TEST_F(ReplayCheckTest, AChangedTapIsCaughtWhereThePlayLeavesTheRecording) {
    replay::Replay recorded = record_level(120);
    ASSERT_NE(recorded.result, Result::Unfinished);
    // The tap on the enemy's floor lands on the sky instead: the weapon never aims.
    std::uint32_t tap_frame = 0;
    int changed = 0;
    for (replay::TimedInput& t : recorded.inputs)
        if (t.input.kind != RoutedInput::Kind::View && t.input.point.x == 360) {
            t.input.point = {360, 300};
            tap_frame = t.frame;
            ++changed;
        }
    ASSERT_EQ(changed, 2);  // the press and the release
    const replay::CheckReport report = replay::check_replay(recorded, KORVALIN_GAME_ASSETS);
    EXPECT_FALSE(report.matches);
    ASSERT_TRUE(report.diverged_at);
    EXPECT_GT(*report.diverged_at, tap_frame);
    EXPECT_LE(*report.diverged_at, report.frames);
    EXPECT_NE(report.text.find("diverges at frame " + std::to_string(*report.diverged_at)), std::string::npos)
        << report.text;
}

TEST_F(ReplayCheckTest, ALevelStartedLateWithUnevenFramesPlaysAgainExactly) {
    // The level starts after another scene has run for a while, with frames
    // of a window's uneven lengths, so the clocks and the physics step carried
    // over are not those of a fresh game.
    game.engine().scenes().load_now(std::string(scenes::Menu));
    for (int i = 0; i < 77; ++i) game.engine().frame(i % 3 == 0 ? 0.0137f : 0.0171f);
    const replay::Replay recorded = record_level(120, false, [](int i) {
        return i % 5 == 0 ? 0.0152f : i % 7 == 0 ? 0.0189f : kFrame;
    });
    ASSERT_NE(recorded.result, Result::Unfinished);
    EXPECT_GT(recorded.start_frame, 0u);
    EXPECT_GT(recorded.frames.size(), 10u);
    const replay::CheckReport report = replay::check_replay(
        replay::decode(replay::encode(recorded), replay::this_game_version()), KORVALIN_GAME_ASSETS);
    EXPECT_TRUE(report.matches) << report.text;
}

// The tower a campaign has built by level 28: every floor bought and armed,
// two of them of a better material, a hero and three items in the bar.
void put_built_tower(SaveStore& store) {
    store.WriteInt(keys::Level, 27);
    store.WriteInt(keys::Coin, 136);
    store.WriteInt(keys::Star, 64);
    store.WriteInt(keys::Etagen, 4);
    const int weapons[] = {2, 2, 2, 1, 1};
    for (int floor = 0; floor < 5; ++floor) store.WriteInt(keys::Waffe(floor), weapons[floor]);
    store.WriteInt(keys::Upgrade(0), 1);
    store.WriteInt(keys::Upgrade(1), 1);
    const int bar[] = {0, 1, 3, 10};  // 10: the slot is empty
    for (int slot = 1; slot <= 4; ++slot) store.WriteInt(keys::ItemSelected(slot), bar[slot - 1]);
    store.WriteInt(keys::Character, 1);
}

TEST_F(ReplayCheckTest, ALevelRecordedAfterOtherLevelsInOneGamePlaysAgainExactly) {
    // A player plays many levels in one run of the game, and each is recorded
    // as it is played: a level recorded after a bigger battle must not depend
    // on what that battle left behind (its many bodies made the physics
    // layer's tables grow, which once changed the order of the trigger
    // callbacks of one step, so of the objects they made).
    struct Case {
        int played_before;
        int recorded;
    };
    for (const Case c : {Case{24, 31}, Case{45, 28}}) {
        put_built_tower(game.store());
        replay::play_level_recorded(game.engine(), c.played_before, 300);
        put_built_tower(game.store());
        const replay::RecordedLevel played = replay::play_level_recorded(game.engine(), c.recorded, 300);
        ASSERT_TRUE(played.outcome.ended) << "level " << c.recorded << " did not end within the limit";
        const replay::CheckReport report = replay::check_replay(
            replay::decode(replay::encode(played.replay), replay::this_game_version()), KORVALIN_GAME_ASSETS);
        EXPECT_TRUE(report.matches) << "level " << c.recorded << " after level " << c.played_before << ": "
                                    << report.text;
    }
}

TEST_F(ReplayCheckTest, PlayingAWonLevelAgainWritesNothingToTheSave) {
    const replay::Replay recorded = record_level(300, true);
    ASSERT_EQ(recorded.result, Result::Won) << "the autoplay should win level 2";
    SaveStore& store = game.store();
    const int coins = store.ReadInt(keys::Coin);
    const int stars = store.ReadInt(keys::Star);
    const auto before = folder_listing(saves.path());

    const replay::CheckReport report = replay::check_replay(recorded, KORVALIN_GAME_ASSETS);
    EXPECT_TRUE(report.matches) << report.text;
    EXPECT_EQ(report.result, Result::Won);
    // The play won coins and stars in its own scratch save, none here.
    EXPECT_EQ(store.ReadInt(keys::Coin), coins);
    EXPECT_EQ(store.ReadInt(keys::Star), stars);
    EXPECT_EQ(folder_listing(saves.path()), before);
}

TEST_F(ReplayCheckTest, AReplayOfALevelTheGameDoesNotHaveIsRefused) {
    replay::Replay recorded = record_level(2);
    for (const int level : {0, 51, 999}) {
        recorded.level = level;
        try {
            replay::check_replay(recorded, KORVALIN_GAME_ASSETS);
            ADD_FAILURE() << "level " << level << " was played";
        } catch (const replay::ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find("level " + std::to_string(level)), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace korvalin
