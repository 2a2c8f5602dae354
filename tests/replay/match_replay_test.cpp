// A two-copy match on loopback, recorded on one copy as its player taps
// through the input router, plays again headless, with no network, to the
// same result on the same frame; a changed event is caught; playing it never
// touches the save.
#include <gtest/gtest.h>

#include <fstream>

#include "app/program_run.h"
#include "multiplayer/match_multiplayer.h"
#include "multiplayer/match_weapons.h"
#include "platform/net/wire/codec.h"
#include "progress/keys.h"
#include "replay/last_match.h"
#include "replay/match_player.h"
#include "replay/match_recorder.h"
#include "replay/replay_file.h"
#include "replay/tapped_match.h"
#include "support/folder_contents.h"

namespace korvalin::test {
namespace {

using replay::Result;

class MatchReplayTest : public TappedMatch {
protected:
    replay::MatchRecorder recorder{a.engine(), router};

    void a_frame() override { recorder.frame(kFrame); }
    bool a_recorded() override { return recorder.finished().has_value(); }

    void match_entered() override {
        ASSERT_TRUE(recorder.recording()) << "the recorder did not see the match scene start";
    }
    replay::Replay record_match() {
        play_tapped_match("replayed");
        return recorder.finished().value_or(replay::Replay{});
    }
};

TEST_F(MatchReplayTest, AMatchRecordedOnOneSidePlaysAgainHeadlessToTheSameResultOnTheSameFrame) {
    const replay::Replay recorded = record_match();
    ASSERT_EQ(recorded.kind, replay::ReplayKind::Match);
    ASSERT_NE(recorded.result, Result::Unfinished);
    EXPECT_EQ(recorded.result, a.component<MatchMultiplayer>("Match").won() ? Result::Won : Result::Lost);
    EXPECT_GE(recorded.inputs.size(), 4u) << "the two taps, pressed and released";
    EXPECT_GE(recorded.match.messages.size(), 4u);
    EXPECT_EQ(recorded.match.room.room_name, "replayed");
    EXPECT_EQ(recorded.match.room.players.size(), 2u);
    const replay::Replay* kept = replay::last_match_replay(a.engine().services());
    ASSERT_NE(kept, nullptr) << "the match's end panel has no replay to watch again";
    EXPECT_EQ(kept->frame_count(), recorded.frame_count());

    const auto bytes = replay::encode(recorded);
    const replay::Replay read = replay::decode(bytes, replay::this_game_version());
    ASSERT_EQ(read.match.messages.size(), recorded.match.messages.size());
    const auto before = folder_listing(a.store().file_path().parent_path());
    const int coins = a.store().ReadInt(keys::Coin);

    const replay::CheckReport report = replay::check_replay(read, KORVALIN_GAME_ASSETS);
    EXPECT_TRUE(report.matches) << report.text;
    EXPECT_EQ(report.result, recorded.result);
    EXPECT_EQ(report.frames, recorded.frame_count());
    EXPECT_FALSE(report.diverged_at);
    EXPECT_NE(report.text.find("match in room \"replayed\" against \"Bo\""), std::string::npos) << report.text;
    // The play wrote to a scratch save of its own, nothing here.
    EXPECT_EQ(a.store().ReadInt(keys::Coin), coins);
    EXPECT_EQ(folder_listing(a.store().file_path().parent_path()), before);
    std::printf("%s; %zu bytes, %zu events, %zu inputs\n", report.text.c_str(), bytes.size(),
                recorded.match.messages.size(), recorded.inputs.size());
}

TEST_F(MatchReplayTest, AMissingEventIsCaughtWhereThePlayLeavesTheRecording) {
    replay::Replay recorded = record_match();
    ASSERT_NE(recorded.result, Result::Unfinished);
    // Without the opponent's weapons the copy of his tower never fires.
    const std::size_t before = recorded.match.messages.size();
    std::erase_if(recorded.match.messages, [](const replay::TimedMessage& m) {
        const auto decoded = net::wire::decode_server(m.event.packet);
        const auto* match = decoded ? std::get_if<net::wire::Match>(&*decoded.message) : nullptr;
        return match && match->code == MatchWeapons::kShotCode;
    });
    ASSERT_LT(recorded.match.messages.size(), before) << "the opponent's shots were not recorded";
    const replay::CheckReport report = replay::check_replay(recorded, KORVALIN_GAME_ASSETS);
    EXPECT_FALSE(report.matches) << report.text;
    ASSERT_TRUE(report.diverged_at);
    EXPECT_NE(report.text.find("diverges at frame " + std::to_string(*report.diverged_at)), std::string::npos)
        << report.text;
}

// One recorder serves a run: after a match and the way back to the menu, the
// next match is recorded afresh, here one that ends as the opponent leaves.
TEST_F(MatchReplayTest, TheNextMatchOfTheRunIsRecordedAfresh) {
    const replay::Replay first = record_match();
    ASSERT_NE(first.result, Result::Unfinished);
    a.press("Canvas/Result/Card/Back");
    ASSERT_TRUE(run_until([&] { return a.scene() == "Hauptmenue"; }));
    EXPECT_FALSE(recorder.recording());
    enter_tapped_match("again");
    for (int i = 0; i < 120; ++i) step();
    b.press("Canvas/MenuButton");
    ASSERT_TRUE(run_until([&] { return recorder.finished() && recorder.finished()->match.room.room_name == "again"; }));
    const replay::Replay& second = *recorder.finished();
    EXPECT_EQ(second.result, Result::Won) << "the opponent left";
    EXPECT_TRUE(second.inputs.empty());
    const replay::CheckReport report = replay::check_replay(
        replay::decode(replay::encode(second), replay::this_game_version()), KORVALIN_GAME_ASSETS);
    EXPECT_TRUE(report.matches) << report.text;
    EXPECT_EQ(report.result, Result::Won);
    EXPECT_EQ(replay::last_match_replay(a.engine().services())->match.room.room_name, "again");
}

// A match whose connection is lost has no winner, and neither has its
// replay: the lost connection is one of the recorded events.
TEST_F(MatchReplayTest, AMatchWhoseConnectionIsLostPlaysAgainWithoutAWinner) {
    enter_tapped_match("cut");
    for (int i = 0; i < 60; ++i) step();
    a.client().disconnect();
    ASSERT_TRUE(run_until([&] { return recorder.finished().has_value(); })) << "the match never ended";
    const replay::Replay& recorded = *recorder.finished();
    EXPECT_EQ(recorded.result, Result::NoWinner);
    ASSERT_FALSE(recorded.match.messages.empty());
    EXPECT_EQ(recorded.match.messages.back().event.kind, net::SessionEvent::Kind::Lost);
    EXPECT_EQ(recorded.match.messages.back().event.reason, net::DisconnectReason::ClientLeft);
    const replay::CheckReport report = replay::check_replay(
        replay::decode(replay::encode(recorded), replay::this_game_version()), KORVALIN_GAME_ASSETS);
    EXPECT_TRUE(report.matches) << report.text;
    EXPECT_EQ(report.result, Result::NoWinner);
    EXPECT_NE(report.text.find("over without a winner"), std::string::npos) << report.text;
}

// The programs check a match replay as they check a level's: korvalin
// --headless --replay prints the match's line, and the scenario runner's
// replay line plays it, after which the script sees the match as it ended.
TEST_F(MatchReplayTest, TheProgramsCheckAMatchReplayFile) {
    const replay::Replay recorded = record_match();
    ASSERT_NE(recorded.result, Result::Unfinished);
    TempFolder folder{"korvalin-match-replay"};
    const auto file = folder.path() / "match.krr";
    replay::write_replay_file(file, recorded);

    const auto checked = run_program("'" + std::string(KORVALIN_PROGRAM) + "' --headless --replay '" + file.string() +
                                     "'");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("match in room \"replayed\" against \"Bo\": "), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find(", as recorded"), std::string::npos) << checked.output;

    {
        std::ofstream script(folder.path() / "match.sim");
        script << "replay match.krr\nexpect scene Game\n";
    }
    const auto played = run_program("'" + std::string(KORVALIN_SIM_PROGRAM) + "' '" +
                                    (folder.path() / "match.sim").string() + "'");
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("2 passed, 0 failed"), std::string::npos) << played.output;
}

}  // namespace
}  // namespace korvalin::test
