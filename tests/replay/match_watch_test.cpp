// Online matches in the running game: a two-copy match on loopback, played
// by taps on one copy, is recorded and kept beside its save; "Watch again" on
// the match's end panel plays it in the match scene, with no network, to the
// same result on the same frame under the replay controls, and nothing it
// plays reaches the save; a match's replay file is watched in the game and
// exported as a level's is.
#include <gtest/gtest.h>

#include "app/program_run.h"
#include "battle/object_names.h"
#include "platform/media/animator.h"
#include "platform/net/room_service.h"
#include "replay/match_feed.h"
#include "replay/replay_desk.h"
#include "replay/replay_file.h"
#include "replay/replay_runs.h"
#include "replay/replay_shelf.h"
#include "replay/tapped_match.h"
#include "screens/screen_audit.h"
#include "shell/scene_names.h"
#include "support/folder_contents.h"
#include "support/temp_folder.h"

namespace korvalin::test {
namespace {

using replay::Result;

bool plays_against_a_recording(Engine& engine) {
    return dynamic_cast<replay::MatchFeed*>(net::room_service(engine.services()).existing_client()) != nullptr;
}

// A's game as in the window: its router serves the player, its replay desk takes its frames.
class MatchWatchTest : public TappedMatch {
protected:
    replay::ReplayDesk* desk = nullptr;
    Log audit_log;
    sdl::TextMetrics metrics{audit_log};
    ScreenAudit audit{metrics};

    MatchWatchTest() {
        audit_log.set_echo(false);
        router.serve_player();
        desk = &replay::install_replay_desk(a.game());
    }
    void a_frame() override { a.engine().frame(kFrame); }
    bool a_recorded() override { return desk->last() && desk->last()->kind == replay::ReplayKind::Match; }

    // The findings of the screen audit on A's objects under `path`.
    std::vector<std::string> findings_under(const std::string& path, const std::string& screen) {
        return audit.audit_under(a.engine().world(), a.engine().time().real, router, path, screen);
    }
    bool hud_shown() { return a.find("ReplayHud").get<Animator>()->state == "Shown"; }
};

// The autoplay's matches are not the player's, as its levels are not: a
// match it fights is not recorded, so nothing is kept or offered again.
TEST_F(MatchWatchTest, AMatchTheAutoplayFightsIsNotKept) {
    a.engine().create_object(std::string(names::AutoplayDriver)).set_survives_scene_load(true);
    enter_tapped_match("autoplayed");
    for (int i = 0; i < 60; ++i) step();
    b.press("Canvas/MenuButton");
    ASSERT_TRUE(run_until([&] { return a.shown("Canvas/Result/Card"); })) << "the match never ended";
    steps(30);
    EXPECT_FALSE(a_recorded());
    EXPECT_TRUE(replay::kept_replays(desk->shelf().folder()).empty());
    EXPECT_TRUE(hidden_by_animator(a.find("Canvas/Result/Card/WatchAgain")))
        << "Watch again offered with nothing to watch";
}

TEST_F(MatchWatchTest, WatchAgainPlaysTheMatchToItsResultOnTheRecordedFrameUnderTheReplayControls) {
    play_tapped_match("watched");
    ASSERT_TRUE(a_recorded());
    const replay::Replay recorded = *desk->last();
    ASSERT_NE(recorded.result, Result::Unfinished);
    const std::uint64_t length = recorded.frame_count();
    ASSERT_GT(length, 100u);
    const auto kept = replay::kept_replays(desk->shelf().folder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.back().filename().string().substr(6), "-match.krr");
    EXPECT_EQ(replay::read_replay_file(kept.back(), replay::this_game_version()).frame_count(), length);

    steps(30);
    const std::string title = a.text("Canvas/Result/Card/TitleBar");
    ASSERT_FALSE(hidden_by_animator(a.find("Canvas/Result/Card/WatchAgain"))) << "the end panel offers no Watch again";
    EXPECT_FALSE(hud_shown());
    EXPECT_EQ(findings_under("Canvas/Result/Card/WatchAgain", "the match's end panel"), std::vector<std::string>{});
    const auto before = save_files(a.store().file_path().parent_path());

    tap_at("Canvas/Result/Card/WatchAgain");
    step();
    std::uint64_t played = 1;
    ASSERT_TRUE(desk->watching());
    EXPECT_TRUE(hud_shown());
    EXPECT_EQ(a.scene(), scenes::Match);
    EXPECT_TRUE(plays_against_a_recording(a.engine()));
    // A tap on the battle while it plays reaches nothing: the battle is the recording's.
    const WorldView view = camera_view(a.engine().world(), a.engine().time().real);
    const Vec3 floor = a.find("Turm2/Platz0/Tap").position();
    EXPECT_EQ(router.reach(view.to_reference({floor.x, floor.y})).kind, InputRouter::Reach::Kind::Nothing);

    // Paused, it plays no frame, while the match was over: A's connection
    // is closed, and B hears him leave.
    tap_at("ReplayHud/Bar/Pause");
    EXPECT_TRUE(desk->paused());
    EXPECT_EQ(a.text("ReplayHud/Bar/Status"), "REPLAY  paused");
    EXPECT_EQ(a.text("ReplayHud/Bar/Pause"), "Play");
    EXPECT_EQ(findings_under("ReplayHud", "a match's replay paused"), std::vector<std::string>{});
    EXPECT_TRUE(run_until([&] { return b.client().player_count() == 1; })) << "B still sees A in the room";
    tap_at("ReplayHud/Bar/Speed4");
    EXPECT_FALSE(desk->paused());
    EXPECT_EQ(a.text("ReplayHud/Bar/Status"), "REPLAY  ×4");
    steps(10);
    played += 40;
    tap_at("ReplayHud/Bar/Speed1");
    EXPECT_EQ(desk->speed(), 1);
    while (!desk->over() && played < length + 10) {
        step();
        ++played;
    }
    EXPECT_TRUE(desk->over());
    EXPECT_EQ(played, length) << "the replay ended on another frame";
    EXPECT_TRUE(a.engine().log().contains("as recorded"));
    EXPECT_EQ(a.text("Canvas/Result/Card/TitleBar"), title) << "the replay ended on another result";
    steps(2);
    EXPECT_EQ(a.text("ReplayHud/Bar/Status"), "REPLAY  over");
    EXPECT_TRUE(save_files(a.store().file_path().parent_path()) == before) << "watching the replay changed the save";

    // The replay's end panel takes taps again: the menu, on the player's own
    // save, with the live room client to be made afresh.
    tap_at("Canvas/Result/Card/Back");
    ASSERT_TRUE(run_until([&] { return a.scene() == scenes::Menu; }));
    EXPECT_FALSE(desk->watching());
    EXPECT_EQ(&a.engine().store(), &a.store());
    EXPECT_FALSE(plays_against_a_recording(a.engine()));
    EXPECT_FALSE(dynamic_cast<replay::MatchFeed*>(net::room_service(a.engine().services()).client()));
    EXPECT_EQ(replay::kept_replays(desk->shelf().folder()).size(), 1u) << "the replay watched was kept again";
}

// A match's replay file plays in another game's window as a level's does,
// and --export-replay hands out the newest match kept.
TEST_F(MatchWatchTest, AMatchReplayFileIsExportedAndWatchedInAnotherGame) {
    play_tapped_match("shared");
    ASSERT_TRUE(a_recorded());
    const replay::Replay recorded = *desk->last();
    ASSERT_NE(recorded.result, Result::Unfinished);
    TempFolder folder{"korvalin-match-watch"};
    const auto file = folder.path() / "shared.krr";
    const auto exported = run_program("'" + std::string(KORVALIN_PROGRAM) + "' --save-dir '" +
                                      a.store().file_path().parent_path().string() + "' --export-replay '" +
                                      file.string() + "'");
    EXPECT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(exported.output.find("match in room \"shared\" against \"Bo\": "), std::string::npos) << exported.output;

    const std::optional<replay::Replay> to_watch = replay::replay_to_watch(file);
    ASSERT_TRUE(to_watch) << "a match's replay is refused in the window";
    ASSERT_EQ(to_watch->frame_count(), recorded.frame_count());
    Copy c(port(), 13);
    InputRouter c_router(c.engine());
    c_router.serve_player();
    replay::ReplayDesk& c_desk = replay::install_replay_desk(c.game());
    c.engine().scenes().load_now(std::string(scenes::Menu));
    const auto before = save_files(c.store().file_path().parent_path());
    c_desk.watch(*to_watch);
    std::uint64_t played = 0;
    while (!c_desk.over() && played < recorded.frame_count() + 10) {
        c.engine().frame(kFrame);
        ++played;
    }
    EXPECT_TRUE(c_desk.over());
    EXPECT_EQ(played, recorded.frame_count());
    EXPECT_TRUE(c.engine().log().contains("as recorded"));
    EXPECT_EQ(c.scene(), scenes::Match);
    EXPECT_TRUE(save_files(c.store().file_path().parent_path()) == before) << "watching the replay changed the save";
    // Leave: a file's replay goes back to the menu.
    const Vec3 leave = c.find("ReplayHud/Bar/Leave").position();
    c_router.pointer_down({leave.x, leave.y});
    c_router.pointer_up({leave.x, leave.y});
    for (int i = 0; i < 3; ++i) c.engine().frame(kFrame);
    EXPECT_EQ(c.scene(), scenes::Menu);
    EXPECT_FALSE(c_desk.watching());
    EXPECT_EQ(&c.engine().store(), &c.store());
    c.log_errors.check(c.engine().log());
}

}  // namespace
}  // namespace korvalin::test
