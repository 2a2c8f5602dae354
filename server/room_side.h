#pragma once
// The room side of the service: the players of each room with their actor
// numbers and nicknames, who owns which network object, the room's scene,
// and the relay of match messages to the other players. It knows nothing of
// the lobby; the lobby side decides who may enter which room.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/wire/messages.h"
#include "server/outbox.h"
#include "server/server_stats.h"

namespace korvalin::server {

using RoomId = std::uint64_t;

struct Refusal {
    net::RefusalReason reason;
    std::string text;
};

struct RoomMember {
    int actor = 0;
    PeerId peer = 0;
    std::string nickname;
    // For judging a claim of victory: when the service last relayed a match
    // message of his (or his arrival), and whether he has met another player here.
    TimeMs last_relayed = 0;
    bool had_opponent = false;
};

// A network object the room knows about: either instantiated by a player,
// or a scene object whose ownership was handed from the master client.
struct NetObject {
    int owner = 0;
    bool instantiated = false;
    std::string template_name;
    wire::Bytes data;
};

// A claim of victory made while an opponent was still heard (server/match_result.h).
struct WaitingClaim {
    int actor = 0;
    std::string nickname;
};

struct Room {
    std::string name;
    wire::RoomSettings settings;
    int next_actor = 1;
    std::vector<RoomMember> members;  // in order of joining: ascending actor numbers
    std::unordered_map<std::uint32_t, NetObject> objects;
    std::string scene;
    bool result_recorded = false;  // a finished match's result is logged once per room
    std::optional<WaitingClaim> waiting_claim;

    // The master client is the player who has been in the room longest.
    int master_actor() const { return members.empty() ? 0 : members.front().actor; }
    const RoomMember* member(int actor) const;
    // Who owns an object now: its record, else (a scene object) the master client.
    int owner_of(std::uint32_t object) const;
};

class RoomSide {
public:
    // Where the line recording a match's result goes.
    using ResultLog = std::function<void(const std::string&)>;

    RoomSide(Outbox& outbox, ServerStats& stats, std::size_t max_objects_per_room, ResultLog result_log)
        : outbox_(outbox), stats_(stats), max_objects_(max_objects_per_room), result_log_(std::move(result_log)) {}

    RoomId create(std::string name, const wire::RoomSettings& settings);
    // Whether one more player may enter, and if not, why.
    std::optional<Refusal> entry_problem(RoomId id) const;
    // Adds the player, tells him the room and the others about him; returns
    // the actor number given.
    int enter(RoomId id, PeerId peer, const std::string& nickname, bool created, TimeMs now);
    // Removes the player and tells the others; returns the players left.
    // A room with nobody left is gone. A claim of victory waiting in the
    // room stands once the last of the claimant's opponents has left.
    std::size_t leave(RoomId id, int actor);

    // Messages of a player in a room. Dropped messages are counted; true
    // when the message went on.
    bool relay(RoomId id, int actor, Delivery delivery, const wire::Match& message,
               std::span<const std::uint8_t> packet, TimeMs now);
    // A match result the relay passed on: recorded (logged, counted) when it
    // is the first credible result of the room (server/match_result.h);
    // otherwise counted, and a claim of victory waits for confirmation.
    void record_result(RoomId id, int actor, Delivery delivery, const wire::Match& message, TimeMs now);
    // Records the waiting claims that stand by now; call often.
    void confirm_claims(TimeMs now);
    void rename(RoomId id, int actor, const std::string& nickname);
    std::optional<Refusal> load_scene(RoomId id, int actor, const std::string& scene);
    std::optional<Refusal> instantiate(RoomId id, int actor, const wire::InstantiateObject& request);
    std::optional<Refusal> destroy(RoomId id, int actor, std::uint32_t object);
    std::optional<Refusal> transfer(RoomId id, int actor, std::uint32_t object, int new_owner);

    const Room* find(RoomId id) const;
    std::size_t room_count() const { return rooms_.size(); }

private:
    Room* find_mutable(RoomId id);
    void send_to_others(const Room& room, int except_actor, Delivery delivery, std::span<const std::uint8_t> packet);
    void send_to_all(const Room& room, Delivery delivery, std::span<const std::uint8_t> packet);
    void record(Room& room, int winner, const std::string& winner_nickname, int reporter);

    Outbox& outbox_;
    ServerStats& stats_;
    std::size_t max_objects_;
    ResultLog result_log_;
    std::unordered_map<RoomId, Room> rooms_;
    std::vector<RoomId> waiting_claims_;  // rooms that may hold one
    RoomId next_id_ = 1;
    std::vector<PeerId> scratch_peers_;
};

}  // namespace korvalin::server
