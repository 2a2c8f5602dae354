// Which match results the service records, with a clock the test moves: a
// concession, or a claim of victory once the opponent is gone or silent as
// the service saw it (also after the claim, if he says nothing more); never
// a claim alone, and never a message the relay dropped, one about a scene
// object or no object, or one sent unreliably.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"
#include "server/match_result.h"
#include "server/room_server.h"

namespace korvalin::server {
namespace {

// What goes out does not matter here: the verdicts are in the log and the counters.
class QuietOutbox final : public Outbox {
public:
    void send(PeerId, Delivery, std::span<const std::uint8_t>) override {}
    void send_to_many(std::span<const PeerId>, Delivery, std::span<const std::uint8_t>) override {}
    void disconnect(PeerId, net::DisconnectReason, bool) override {}
    void reset(PeerId) override {}
};

constexpr std::uint8_t kBeatCode = 1;  // the game's "still here"

// Two players in a room, each with his tower; peer n is actor n.
class MatchResultRuleTest : public ::testing::Test {
protected:
    MatchResultRuleTest()
        : server_(ServerConfig{}, outbox_, [this](net::LogSeverity, std::string_view line) {
              if (line.starts_with("match result")) results_.emplace_back(line);
          }) {
        for (PeerId peer : {1u, 2u}) {
            server_.on_connect(peer, "test:" + std::to_string(peer), now_);
            send(peer, wire::Hello{"0.1"});
        }
        send(1, wire::CreateRoom{"duel", {2, true, true}});
        send(2, wire::JoinRoom{"duel"});
        send(1, wire::InstantiateObject{tower(1), "Tower", {}});
        send(2, wire::InstantiateObject{tower(2), "Tower", {}});
    }

    static std::uint32_t tower(int actor) { return net::first_object_id_of(actor) + 1; }
    static wire::Match result(int from, int winner, std::uint32_t about) {
        return {static_cast<std::uint16_t>(from),
                0,
                about,
                wire::kMatchResultCode,
                {static_cast<std::uint8_t>(winner), static_cast<std::uint8_t>(winner >> 8)}};
    }
    void send(PeerId peer, const wire::ClientMessage& message, std::uint8_t channel = net::kReliableChannel) {
        server_.on_receive(peer, channel, wire::encode(message), now_);
    }
    // A player's result about his own tower.
    void report(int from, int winner) { send(static_cast<PeerId>(from), result(from, winner, tower(from))); }
    void beat(int from) {
        send(static_cast<PeerId>(from), wire::Match{static_cast<std::uint16_t>(from), 0, 0, kBeatCode, {}},
             net::kUnreliableChannel);
    }
    void advance(TimeMs ms) {
        now_ += ms;
        server_.tick(now_);
    }
    const ServerStats& stats() const { return server_.stats(); }

    TimeMs now_ = 1000;
    QuietOutbox outbox_;
    std::vector<std::string> results_;
    RoomServer server_;
};

TEST_F(MatchResultRuleTest, AClaimOfVictoryAloneIsNoResultAndTheHonestOneIsRecordedAfterIt) {
    beat(1);
    report(2, 2);  // actor 2 says he won, while actor 1 is still heard
    EXPECT_TRUE(results_.empty());
    EXPECT_EQ(stats().match_results, 0u);
    EXPECT_EQ(stats().unconfirmed_results, 1u);

    // Actor 2 leaves; actor 1's device declares its player the winner.
    send(2, wire::LeaveRoom{});
    report(1, 1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0], "match result: room \"duel\" won by actor 1 (\"\"), reported by actor 1");
    EXPECT_EQ(stats().match_results, 1u);
    EXPECT_EQ(stats().dropped_bad_result, 0u);
}

TEST_F(MatchResultRuleTest, AConcessionIsTheResultAndOnlyTheFirstCounts) {
    beat(1);
    report(2, 1);  // actor 2's top piece fell
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_NE(results_[0].find("won by actor 1"), std::string::npos);
    report(1, 2);
    report(2, 2);
    EXPECT_EQ(results_.size(), 1u);
    EXPECT_EQ(stats().dropped_bad_result, 2u);
}

TEST_F(MatchResultRuleTest, BothDevicesAgreeingIsTheResult) {
    beat(2);
    report(1, 1);
    EXPECT_TRUE(results_.empty());
    report(2, 1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_NE(results_[0].find("won by actor 1"), std::string::npos);
    EXPECT_NE(results_[0].find("reported by actor 2"), std::string::npos);
}

TEST_F(MatchResultRuleTest, AClaimCountsOnceTheOpponentIsSilentPastTheLimitAsTheServiceSawIt) {
    beat(2);
    const TimeMs silent_since = now_;
    // Actor 1 keeps talking; actor 2's connection stays alive, but he says nothing in the match.
    while (now_ + 1000 < silent_since + kMatchSilenceLimitMs) {
        advance(1000);
        beat(1);
        send(2, wire::Ping{});
    }
    advance(silent_since + kMatchSilenceLimitMs - 1 - now_);
    report(1, 1);
    EXPECT_TRUE(results_.empty()) << "silent a millisecond short of the limit";
    EXPECT_EQ(stats().unconfirmed_results, 1u);
    advance(1);
    report(1, 1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_NE(results_[0].find("won by actor 1"), std::string::npos);
}

TEST_F(MatchResultRuleTest, AClaimMadeEarlyStandsOnceTheOpponentStaysSilentPastTheLimit) {
    // Actor 1's device missed actor 2's last beats: it claims a little early, then leaves.
    beat(2);
    const TimeMs silent_since = now_;
    advance(kMatchSilenceLimitMs - 1500);
    report(1, 1);
    send(1, wire::LeaveRoom{});
    EXPECT_TRUE(results_.empty());
    advance(silent_since + kMatchSilenceLimitMs - 1 - now_);
    EXPECT_TRUE(results_.empty());
    advance(1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_NE(results_[0].find("won by actor 1"), std::string::npos);
    advance(kMatchSilenceLimitMs);
    EXPECT_EQ(results_.size(), 1u);
}

TEST_F(MatchResultRuleTest, AWaitingClaimStandsWhenTheOpponentLeavesWithoutAWord) {
    beat(2);
    report(1, 1);
    send(1, wire::LeaveRoom{});
    send(2, wire::LeaveRoom{});
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_NE(results_[0].find("won by actor 1"), std::string::npos);
}

TEST_F(MatchResultRuleTest, TheOpponentsNextWordSetsAWaitingClaimAside) {
    beat(2);
    report(1, 1);
    beat(2);  // actor 2 is still there
    advance(kMatchSilenceLimitMs + 1000);
    send(2, wire::LeaveRoom{});
    EXPECT_TRUE(results_.empty());
    EXPECT_EQ(stats().match_results, 0u);
}

TEST_F(MatchResultRuleTest, AClaimInARoomThatNeverHadAnOpponentIsNoResult) {
    server_.on_connect(3, "test:3", now_);
    send(3, wire::Hello{"0.1"});
    send(3, wire::CreateRoom{"alone", {2, true, true}});
    send(3, wire::InstantiateObject{tower(1), "Tower", {}});  // actor 1 of that room
    advance(kMatchSilenceLimitMs);
    send(3, result(1, 1, tower(1)));
    advance(kMatchSilenceLimitMs);
    send(3, wire::LeaveRoom{});
    EXPECT_TRUE(results_.empty());
    EXPECT_EQ(stats().unconfirmed_results, 1u);
}

TEST_F(MatchResultRuleTest, ResultsThatAreDroppedOrNotAboutTheSendersTowerAreNeverRecorded) {
    constexpr std::uint32_t kSceneObject = 7;
    constexpr std::uint32_t kHandedOn = 8;
    send(1, wire::TransferOwnership{kHandedOn, 2});  // a scene object of the master's, handed to actor 2
    const auto to = [](wire::Match m, int target) {
        m.target = static_cast<std::uint16_t>(target);
        return m;
    };
    auto malformed = result(2, 1, tower(2));
    malformed.payload.push_back(0);
    struct Case {
        const char* what;
        PeerId sender;
        wire::Match message;
        std::uint8_t channel = net::kReliableChannel;
    };
    // Each a concession that would be the room's result if it counted.
    const std::vector<Case> cases = {
        {"sent to the sender himself", 2, to(result(2, 1, tower(2)), 2)},
        {"sent to an actor who is not in the room", 2, to(result(2, 1, tower(2)), 9)},
        {"on the unreliable channel", 2, result(2, 1, tower(2)), net::kUnreliableChannel},
        {"about a scene object of the master's", 1, result(1, 2, kSceneObject)},
        {"about a scene object handed on", 2, result(2, 1, kHandedOn)},
        {"about no object", 2, result(2, 1, 0)},
        {"about the other player's tower", 2, result(2, 1, tower(1))},
        {"for another actor", 2, result(1, 2, tower(1))},
        {"naming a winner who is not in the room", 2, result(2, 9, tower(2))},
        {"with a winner that does not decode", 2, malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        send(c.sender, c.message, c.channel);
        EXPECT_TRUE(results_.empty());
        EXPECT_EQ(stats().match_results, 0u);
    }
    EXPECT_EQ(stats().dropped_bad_target, 2u);
    EXPECT_EQ(stats().dropped_not_owner, 1u);
    EXPECT_EQ(stats().dropped_foreign_actor, 1u);
    EXPECT_EQ(stats().dropped_bad_result, 6u);

    // The honest result is still the room's, once.
    report(2, 1);
    report(2, 1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0], "match result: room \"duel\" won by actor 1 (\"\"), reported by actor 2");
    EXPECT_EQ(stats().match_results, 1u);
}

}  // namespace
}  // namespace korvalin::server
