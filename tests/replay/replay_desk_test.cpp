// Replays in the running game: a level played by taps is recorded and kept
// beside the save; "Watch again" plays it in the level's scene to the same
// end on the same frame, and nothing it plays reaches the save; the last ten
// are kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "battle/object_names.h"
#include "battle/tags.h"
#include "platform/media/animator.h"
#include "platform/sdl/painter.h"
#include "replay/level_end.h"
#include "replay/replay_desk.h"
#include "replay/replay_file.h"
#include "shell/scene_names.h"
#include "support/folder_contents.h"
#include "support/routed_taps.h"

namespace korvalin {
namespace {

using test::save_files;

constexpr float kFrame = 1.0f / 60.0f;

struct ReplayDeskTest : test::RoutedTaps {
    replay::ReplayDesk* desk = nullptr;
    ReplayDeskTest() : RoutedTaps("korvalin-replay-desk", KORVALIN_GAME_ASSETS) {
        router.serve_player();
        desk = &replay::install_replay_desk(game);
    }
    Engine& engine() { return game.engine(); }
    void frame() {
        // As the window does: the taps are read through the level's camera.
        router.set_world_view(camera_view(engine().world(), engine().time().real));
        engine().frame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A tap at the centre of a canvas object, as the player sees it.
    void tap_object(const std::string& path) {
        GameObject* o = engine().world().find(path);
        ASSERT_TRUE(o) << path;
        tap({o->position().x, o->position().y});
    }
    bool hud_shown() { return engine().world().find(names::ReplayHud)->get<Animator>()->state == "Shown"; }
    // Level 2 played by taps: the ground floor aims at the enemy's lowest floor.
    void play_level_by_taps() {
        engine().scenes().load_now(scenes::Level(2));
        replay::LevelEnd end(engine().world());
        frames(60);
        tap({-360, -250});
        tap({360, -250});
        for (int i = 0; i < 120 * 60 && !end.ended(); ++i) frame();
        ASSERT_TRUE(end.ended()) << "the level did not end within two minutes";
    }
};

TEST_F(ReplayDeskTest, WatchAgainPlaysTheLevelToItsEndOnTheSameFrameAndLeavesTheSaveAsItWas) {
    play_level_by_taps();
    ASSERT_TRUE(desk->last());
    const replay::Replay recorded = *desk->last();
    ASSERT_NE(recorded.result, replay::Result::Unfinished);
    EXPECT_GE(recorded.inputs.size(), 4u) << "the taps were not recorded";
    EXPECT_EQ(replay::kept_replays(desk->shelf().folder()).size(), 1u);
    frames(200);  // the end panel, then the freeze
    const std::string panel = recorded.result == replay::Result::Won ? "Canvas/WinPanel" : "Canvas/LosePanel";
    EXPECT_TRUE(desk->can_watch_again());
    EXPECT_FALSE(hud_shown());
    const auto before = save_files(saves.path());

    tap_object(panel + "/WatchAgain");
    frame();
    ASSERT_TRUE(desk->watching());
    EXPECT_TRUE(hud_shown());
    // A tap on the battle while it plays reaches nothing: the battle is the recording's.
    EXPECT_EQ(router.reach({-360, -250}).kind, InputRouter::Reach::Kind::Nothing);
    tap({-360, -250});
    std::uint64_t watched = 1;
    while (!desk->over() && watched < recorded.frame_count() + 10) {
        frame();
        ++watched;
    }
    EXPECT_TRUE(desk->over());
    EXPECT_EQ(watched, recorded.frame_count()) << "the replay ended on another frame";
    std::printf("level 2 by taps, watched again: %s, %d stars after %llu frames\n",
                replay::result_name(recorded.result), recorded.stars, static_cast<unsigned long long>(watched));
    EXPECT_TRUE(engine().log().contains("as recorded"));
    EXPECT_TRUE(engine().world().find(panel)) << "the level's own end panel shows";
    frames(200);
    EXPECT_EQ(save_files(saves.path()), before) << "watching the replay changed the save";

    // Its end panel takes taps again: the menu, on the player's own save.
    tap_object(panel + "/Menu");
    frames(2);
    EXPECT_EQ(engine().scenes().active_name(), scenes::Menu);
    EXPECT_FALSE(desk->watching());
    EXPECT_EQ(&engine().store(), &game.store());
    EXPECT_TRUE(engine().world().find_with_tag(tags::Audio)) << "the music manager was not made again";
}

TEST_F(ReplayDeskTest, AReplayPlaysAtItsOwnPaceOnAFasterDisplayAndFasterWhenAsked) {
    play_level_by_taps();
    ASSERT_TRUE(desk->last());
    const std::uint64_t recorded = desk->last()->frame_count();
    desk->watch_again();
    // A display of 120 frames a second: a recorded frame every second frame.
    std::uint64_t shown = 0;
    while (!desk->over() && shown < 3 * recorded) {
        engine().frame(kFrame / 2);
        ++shown;
    }
    EXPECT_EQ(shown, 2 * recorded);
    // x4 on that display: two recorded frames a frame.
    desk->watch_again();
    engine().frame(kFrame / 2);
    desk->set_speed(4);
    shown = 1;
    while (!desk->over() && shown < 3 * recorded) {
        engine().frame(kFrame / 2);
        ++shown;
    }
    EXPECT_EQ(shown, 1 + (recorded + 1) / 2);
    EXPECT_TRUE(engine().log().contains("as recorded"));
}

TEST(ReplayShelfTest, TheLastTenAreKeptAndAFailureIsLoggedOnce) {
    test::ScratchSaves saves{"korvalin-replay-shelf"};
    Log log;
    log.set_echo(false);
    replay::ReplayShelf shelf(replay::replays_folder(saves.path()), log);
    replay::Replay r;
    r.game_version = replay::this_game_version();
    r.frames = {{60, kFrame}};
    r.hashes.assign(4, 0);
    for (int level = 1; level <= 12; ++level) {
        r.level = level;
        ASSERT_TRUE(shelf.keep(r));
    }
    const auto kept = replay::kept_replays(shelf.folder());
    ASSERT_EQ(kept.size(), replay::kReplaysKept);
    EXPECT_EQ(kept.front().filename(), "000003-level03.krr");
    EXPECT_EQ(kept.back().filename(), "000012-level12.krr");
    EXPECT_EQ(replay::read_replay_file(kept.back(), replay::this_game_version()).level, 12);

    // A folder that cannot be made: nothing is kept, one warning for the game.
    std::ofstream(saves.path() / "blocked") << "a file where the folder would be";
    replay::ReplayShelf blocked(replay::replays_folder(saves.path() / "blocked"), log);
    EXPECT_FALSE(blocked.keep(r));
    EXPECT_FALSE(blocked.keep(r));
    int warnings = 0;
    for (const std::string& line : log.lines())
        warnings += line.find("replays of the levels and matches played") != line.npos;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace korvalin
