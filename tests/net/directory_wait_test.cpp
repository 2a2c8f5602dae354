// A room host whose directory has to ask another node's store: the join
// waits, without holding up the host, and is taken up again on a later
// turn; an answer that cannot come refuses it with the reason.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"
#include "server/room_server.h"

namespace korvalin::server {
namespace {

using net::Operation;
using net::RefusalReason;

class SentMessages final : public Outbox {
public:
    void send(PeerId peer, Delivery, std::span<const std::uint8_t> packet) override {
        auto decoded = wire::decode_server(packet);
        ASSERT_TRUE(decoded) << decoded.error.detail;
        sent.emplace_back(peer, *decoded.message);
    }
    void send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) override {
        for (PeerId p : peers) send(p, delivery, packet);
    }
    void disconnect(PeerId, net::DisconnectReason, bool) override {}
    void reset(PeerId) override {}

    template <class T>
    std::vector<T> to(PeerId peer) const {
        std::vector<T> out;
        for (const auto& [p, message] : sent)
            if (p == peer)
                if (const T* m = std::get_if<T>(&message)) out.push_back(*m);
        return out;
    }
    std::vector<std::pair<PeerId, wire::ServerMessage>> sent;
};

// The rooms in memory; the answers that would need the shared store are
// the test's to give.
class ScriptedDirectory final : public RoomDirectory {
public:
    Answer lookup = Answer::Ready;
    std::optional<DirectoryRoom> looked_up;
    Answer storing = Answer::Ready;
    Answer redeeming = Answer::Ready;

    bool claim(const DirectoryRoom& room) override { return rooms_.claim(room); }
    void update(const std::string& name, std::uint8_t players) override { rooms_.update(name, players); }
    void release(const std::string& name) override { rooms_.release(name); }
    std::optional<DirectoryRoom> find(const std::string& name) const override { return rooms_.find(name); }
    Answer find_fresh(const std::string& name, std::optional<DirectoryRoom>& room) override {
        room = rooms_.find(name);
        if (room) return Answer::Ready;
        room = looked_up;
        return lookup;
    }
    std::size_t room_count() const override { return rooms_.room_count(); }
    std::vector<DirectoryRoom> list(std::size_t max) const override { return rooms_.list(max); }
    std::uint64_t version() const override { return rooms_.version(); }
    std::uint64_t issue(const Ticket& ticket, TimeMs now) override { return rooms_.issue(ticket, now); }
    Answer issued(std::uint64_t) override { return storing; }
    Answer redeem(std::uint64_t ticket, TimeMs now, std::optional<Ticket>& out) override {
        if (redeeming != Answer::Ready) return redeeming;
        return rooms_.redeem(ticket, now, out);
    }

private:
    LocalDirectory rooms_;
};

const DirectoryRoom kElsewhere{"Fern", wire::RoomSettings{4, true, true}, 1, HostAddress{"127.0.0.1", 6000}};

class DirectoryWait : public ::testing::Test {
protected:
    DirectoryWait()
        : directory_(std::make_shared<ScriptedDirectory>()),
          server_(config(), outbox_, nullptr, HostLinks{directory_, HostAddress{"127.0.0.1", 5000}, {}}) {
        for (PeerId p = 1; p <= 3; ++p) {
            server_.on_connect(p, "test", now_);
            send(p, wire::Hello{"0.1"});
        }
    }
    static ServerConfig config() {
        ServerConfig c;
        c.limits.rooms_per_minute = 1e6;
        return c;
    }
    void send(PeerId peer, const wire::ClientMessage& message) {
        server_.on_receive(peer, net::kReliableChannel, wire::encode(message), now_);
    }
    void advance(TimeMs ms) {
        for (TimeMs t = 0; t < ms; t += 5) {
            now_ += 5;
            server_.tick(now_);
        }
    }
    std::optional<wire::Refused> last_refusal(PeerId peer) const {
        const auto all = outbox_.to<wire::Refused>(peer);
        if (all.empty()) return std::nullopt;
        return all.back();
    }

    TimeMs now_ = 1000;
    SentMessages outbox_;
    std::shared_ptr<ScriptedDirectory> directory_;
    RoomServer server_;
};

TEST_F(DirectoryWait, AJoinWaitsForTheLookupAndTheTicketThenIsHandedOn) {
    directory_->lookup = Answer::Waiting;
    send(3, wire::JoinRoom{"Fern"});
    // The host goes on meanwhile: others make and join rooms.
    send(1, wire::CreateRoom{"Kiln", {2, true, true}});
    send(2, wire::JoinRoom{"Kiln"});
    EXPECT_EQ(outbox_.to<wire::RoomJoined>(2).size(), 1u);
    advance(50);
    EXPECT_TRUE(outbox_.to<wire::Redirect>(3).empty());
    EXPECT_FALSE(last_refusal(3));

    // Found on another node; the ticket is not stored yet: no hand-on.
    directory_->lookup = Answer::Ready;
    directory_->looked_up = kElsewhere;
    directory_->storing = Answer::Waiting;
    advance(50);
    EXPECT_TRUE(outbox_.to<wire::Redirect>(3).empty());
    directory_->storing = Answer::Ready;
    advance(10);
    const auto redirects = outbox_.to<wire::Redirect>(3);
    ASSERT_EQ(redirects.size(), 1u);
    EXPECT_EQ(redirects[0].port, 6000);
    EXPECT_NE(redirects[0].ticket, 0u);
    EXPECT_FALSE(last_refusal(3));
}

TEST_F(DirectoryWait, ARedeemWaitsForTheStoreThenEnters) {
    send(1, wire::CreateRoom{"Kiln", {2, true, true}});
    const std::uint64_t ticket = directory_->issue(Ticket{Operation::JoinRoom, "Kiln", "Ana"}, now_);
    directory_->redeeming = Answer::Waiting;
    send(2, wire::Redeem{ticket});
    advance(20);
    EXPECT_TRUE(outbox_.to<wire::RoomJoined>(2).empty());
    directory_->redeeming = Answer::Ready;
    advance(10);
    const auto joined = outbox_.to<wire::RoomJoined>(2);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].name, "Kiln");
    ASSERT_EQ(joined[0].players.size(), 2u);
    EXPECT_EQ(joined[0].players[1].nickname, "Ana");
}

TEST_F(DirectoryWait, WhatTheStoreCannotAnswerIsRefusedWithTheReason) {
    struct Case {
        const char* what;
        Answer lookup, storing, redeeming;
        wire::ClientMessage request;
        RefusalReason reason;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a room not seen here", Answer::Unavailable, Answer::Ready, Answer::Ready, wire::JoinRoom{"Fern"},
         RefusalReason::RoomMissing, "out of reach"},
        {"a ticket that cannot be stored", Answer::Ready, Answer::Unavailable, Answer::Ready, wire::JoinRoom{"Fern"},
         RefusalReason::ServerBusy, "out of reach"},
        {"a ticket that cannot be checked", Answer::Ready, Answer::Ready, Answer::Unavailable, wire::Redeem{42},
         RefusalReason::ServerBusy, "out of reach"},
        {"an answer that never comes", Answer::Waiting, Answer::Ready, Answer::Ready, wire::JoinRoom{"Fern"},
         RefusalReason::ServerBusy, "did not answer in time"},
    };
    PeerId peer = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        directory_->lookup = c.lookup;
        directory_->looked_up = kElsewhere;
        directory_->storing = c.storing;
        directory_->redeeming = c.redeeming;
        server_.on_connect(++peer, "test", now_);
        send(peer, wire::Hello{"0.1"});
        send(peer, c.request);
        advance(3100);
        const auto refusal = last_refusal(peer);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->reason, c.reason);
        EXPECT_NE(refusal->text.find(c.says), std::string::npos) << refusal->text;
        EXPECT_TRUE(outbox_.to<wire::Redirect>(peer).empty());
    }
}

TEST_F(DirectoryWait, JoinOrCreateMakesTheRoomHereWhenTheOtherNodesAreOutOfReach) {
    directory_->lookup = Answer::Unavailable;
    send(1, wire::JoinOrCreateRoom{"Fern", {2, true, true}});
    const auto joined = outbox_.to<wire::RoomJoined>(1);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(joined[0].created);
}

TEST_F(DirectoryWait, ASecondJoinWhileOneWaitsIsRefused) {
    directory_->lookup = Answer::Waiting;
    send(1, wire::JoinRoom{"Fern"});
    send(1, wire::CreateRoom{"Kiln", {2, true, true}});
    const auto refusal = last_refusal(1);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->operation, Operation::CreateRoom);
    EXPECT_EQ(refusal->reason, RefusalReason::WrongState);
    EXPECT_TRUE(outbox_.to<wire::RoomJoined>(1).empty());
}

}  // namespace
}  // namespace korvalin::server
