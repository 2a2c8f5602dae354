/*
 * Keeps the state of each room and tells its players what changed. A caller makes a room with
 * create(), asks entry_problem() and then calls enter(), whose actor number identifies the player
 * in later calls until leave(). Requests are checked against the room first, and an accepted one
 * changes the room and goes out through the shared outbox. A match result goes through relay()
 * first and then record_result(); a claim that can't be settled at once waits for confirm_claims()
 * or for leave(). Nothing here takes a lock, so calls must not overlap between threads.
 */
#include "server/room_side.h"

#include <algorithm>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/names.h"
#include "platform/net/wire/protocol_constants.h"
#include "server/match_result.h"

namespace korvalin::server {

using net::RefusalReason;

// The pointer leads into the members vector, so a later enter() or leave() can invalidate it; use
// it at once.
const RoomMember* Room::member(int actor) const {
    for (const auto& m : members)
        if (m.actor == actor) return &m;
    return nullptr;
}

// Returns 0 for nobody, which can't clash with a player because actor numbers start at 1. Id 0 and
// an unrecorded id at or above the scene limit both give 0, so the ownership checks in relay() and
// transfer() turn them down for any real player.
int Room::owner_of(std::uint32_t object) const {
    if (auto it = objects.find(object); it != objects.end()) return it->second.owner;
    if (object != 0 && object < net::kSceneObjectIdLimit) return master_actor();
    return 0;
}

// Ids count up from 1 and are not handed out again, so an id kept after its room has gone finds
// nothing rather than a newer room. The new room has no members until enter() is called.
RoomId RoomSide::create(std::string name, const wire::RoomSettings& settings) {
    const RoomId id = next_id_++;
    Room room;
    room.name = std::move(name);
    room.settings = settings;
    rooms_.emplace(id, std::move(room));
    return id;
}

const Room* RoomSide::find(RoomId id) const {
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : &it->second;
}

// The pointer survives other rooms being added or removed, since the map keeps its elements in
// place; it dies when leave() erases this room.
Room* RoomSide::find_mutable(RoomId id) {
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : &it->second;
}

// Changes nothing and reserves nothing. enter() doesn't repeat these checks, so ask right before
// it. With max_players 4, a room of three passes and a room of four is full.
std::optional<Refusal> RoomSide::entry_problem(RoomId id) const {
    const Room* room = find(id);
    if (!room) return Refusal{RefusalReason::RoomMissing, "room does not exist"};
    if (!room->settings.open) return Refusal{RefusalReason::RoomClosed, "room '" + room->name + "' is closed"};
    if (room->members.size() >= room->settings.max_players)
        return Refusal{RefusalReason::RoomFull, "room '" + room->name + "' is full"};
    // Actor numbers are never reused in a room; a room that used them all up takes nobody new.
    if (room->next_actor > net::kMaxActorNumber)
        return Refusal{RefusalReason::RoomFull, "room '" + room->name + "' has no actor numbers left"};
    return std::nullopt;
}

// Returns 0 when the room doesn't exist. The newcomer gets the room first, then its objects, and
// only then do the others hear of him.
int RoomSide::enter(RoomId id, PeerId peer, const std::string& nickname, bool created, TimeMs now) {
    Room* room = find_mutable(id);
    if (!room) return 0;
    // The number moves on even after players leave: if 1 and 2 joined and 2 left, the next player
    // is 3. Appending in this order keeps members ascending, which master_actor() relies on.
    const int actor = room->next_actor++;
    // Read before the newcomer is added; afterwards the list is never empty and a lone player
    // would count as having met somebody.
    const bool met = !room->members.empty();
    for (auto& m : room->members) m.had_opponent = true;
    room->members.push_back({actor, peer, nickname, now, met});
    ++stats_.room_joins_total;

    wire::RoomJoined joined;
    joined.name = room->name;
    joined.created = created;
    joined.local_actor = static_cast<std::uint16_t>(actor);
    // Taken after the newcomer was added, so the first player in a room is told that he is its
    // master client. The player list below includes him too.
    joined.master_actor = static_cast<std::uint16_t>(room->master_actor());
    joined.settings = room->settings;
    joined.scene = room->scene;
    for (const auto& m : room->members) joined.players.push_back({static_cast<std::uint16_t>(m.actor), m.nickname});
    outbox_.send(peer, Delivery::Reliable, wire::encode(wire::ServerMessage{joined}));

    // The newcomer learns the objects that exist and the ownership handed on.
    for (const auto& [object_id, object] : room->objects) {
        // Only instantiated objects need their template and data sent; for a scene object the
        // changed owner is enough.
        if (object.instantiated) {
            outbox_.send(peer, Delivery::Reliable,
                         wire::encode(wire::ServerMessage{wire::ObjectCreated{
                             object_id, static_cast<std::uint16_t>(object.owner), object.template_name, object.data}}));
        } else {
            outbox_.send(peer, Delivery::Reliable,
                         wire::encode(wire::ServerMessage{
                             wire::OwnerChanged{object_id, static_cast<std::uint16_t>(object.owner)}}));
        }
    }

    const auto arrival = wire::encode(wire::ServerMessage{
        wire::PlayerJoined{{static_cast<std::uint16_t>(actor), nickname}}});
    send_to_others(*room, actor, Delivery::Reliable, arrival);
    return actor;
}

std::size_t RoomSide::leave(RoomId id, int actor) {
    Room* room = find_mutable(id);
    if (!room) return 0;
    // The player goes first, so the claim check, the messages and master_actor() below all see
    // only those who remain.
    std::erase_if(room->members, [&](const RoomMember& m) { return m.actor == actor; });
    // An empty room also passes the all_of test, so a claim is settled when the last player goes,
    // even if the claimant left earlier. While an opponent remains, it keeps waiting.
    if (const auto& claim = room->waiting_claim;
        claim && !room->result_recorded &&
        std::ranges::all_of(room->members, [&](const RoomMember& m) { return m.actor == claim->actor; }))
        record(*room, claim->actor, claim->nickname, claim->actor);
    // Erasing the room ends the life of what room points to, hence the immediate return. With
    // nobody left there is no one to tell. A leftover id in waiting_claims_ is dropped by
    // confirm_claims() when the lookup fails.
    if (room->members.empty()) {
        rooms_.erase(id);
        return 0;
    }
    // The leaver's own objects go with him; scene objects he held return to the master client.
    for (auto it = room->objects.begin(); it != room->objects.end();) {
        if (it->second.owner != actor) {
            ++it;
            continue;
        }
        if (it->second.instantiated) {
            send_to_all(*room, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::ObjectDestroyed{it->first}}));
        } else {
            // Owner 0 means the record is gone. From then on owner_of() answers with the master
            // client, who is already the next in line if the leaver held that place.
            send_to_all(*room, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::OwnerChanged{it->first, 0}}));
        }
        it = room->objects.erase(it);
    }
    // Sent after the object messages, and names the master client as he stands after the
    // departure.
    const auto departure = wire::encode(wire::ServerMessage{
        wire::PlayerLeft{static_cast<std::uint16_t>(actor), static_cast<std::uint16_t>(room->master_actor())}});
    send_to_all(*room, Delivery::Reliable, departure);
    return room->members.size();
}

// Each rejected message raises one counter and leaves the room untouched. The checks run before
// the time stamp and the claim reset, so a dropped message neither shows its sender as active nor
// sets a claim aside.
bool RoomSide::relay(RoomId id, int actor, Delivery delivery, const wire::Match& message,
                     std::span<const std::uint8_t> packet, TimeMs now) {
    Room* room = find_mutable(id);
    if (!room) {
        ++stats_.dropped_not_in_room;
        return false;
    }
    // The packet is forwarded without being encoded again, so the sender written in it has to be
    // the real one.
    if (message.from != actor) {
        ++stats_.dropped_foreign_actor;
        return false;
    }
    // Object 0 stands for a message tied to no object, so ownership isn't asked.
    if (message.object != 0 && room->owner_of(message.object) != actor) {
        ++stats_.dropped_not_owner;
        return false;
    }
    // Target 0 means all the others. Any other target must be a member besides the sender.
    const RoomMember* target = message.target != 0 ? room->member(message.target) : nullptr;
    if (message.target != 0 && (!target || message.target == actor)) {
        ++stats_.dropped_bad_target;
        return false;
    }
    for (auto& m : room->members)
        if (m.actor == actor) m.last_relayed = now;
    // An opponent's word sets a waiting claim of victory aside.
    if (room->waiting_claim && room->waiting_claim->actor != actor) room->waiting_claim.reset();
    if (target) {
        outbox_.send(target->peer, delivery, packet);
    } else {
        // The client's packet already has the layout of the server's match message: forward it as is.
        send_to_others(*room, actor, delivery, packet);
    }
    ++stats_.messages_relayed;
    return true;
}

void RoomSide::record_result(RoomId id, int actor, Delivery delivery, const wire::Match& message, TimeMs now) {
    Room* room = find_mutable(id);
    if (!room) return;
    switch (judge_result(*room, actor, delivery, message, now)) {
        case ResultVerdict::Record: {
            const auto& p = message.payload;
            // The winner's actor number is stored low byte first: bytes 2 and 1 give 2 + 1 * 256 =
            // 258.
            const RoomMember* winner = room->member(p[0] | (p[1] << 8));
            return record(*room, winner->actor, winner->nickname, actor);
        }
        case ResultVerdict::Unconfirmed:
            ++stats_.unconfirmed_results;
            // It waits only for an opponent there to leave or fall silent; alone, he never had one.
            if (room->members.size() < 2) return;
            // A waiting claim means the id is already listed. It can still be listed twice, when
            // relay() set a claim aside and a new one came before the next confirm_claims(); once
            // the first entry is recorded, the second is dropped.
            if (!room->waiting_claim) waiting_claims_.push_back(id);
            room->waiting_claim = WaitingClaim{actor, room->member(actor)->nickname};
            return;
        case ResultVerdict::NotAResult:
        case ResultVerdict::BadWinner:
        case ResultVerdict::AlreadyRecorded: ++stats_.dropped_bad_result; return;
    }
}

// Returning true takes the id off the list: the room is gone, its claim was set aside, or a result
// is recorded. Code called from here must not add to waiting_claims_, because the list is being
// compacted meanwhile.
void RoomSide::confirm_claims(TimeMs now) {
    std::erase_if(waiting_claims_, [&](RoomId id) {
        Room* room = find_mutable(id);
        if (!room || !room->waiting_claim || room->result_recorded) return true;
        if (!waiting_claim_stands(*room, now)) return false;
        record(*room, room->waiting_claim->actor, room->waiting_claim->nickname, room->waiting_claim->actor);
        return true;
    });
}

void RoomSide::record(Room& room, int winner, const std::string& winner_nickname, int reporter) {
    // Once set, leave() and confirm_claims() no longer settle claims for this room.
    room.result_recorded = true;
    room.waiting_claim.reset();
    ++stats_.match_results;
    // Room names and nicknames are checked printable when they are set.
    if (result_log_)
        result_log_("match result: room \"" + room.name + "\" won by actor " + std::to_string(winner) + " (\"" +
                    winner_nickname + "\"), reported by actor " + std::to_string(reporter));
}

// The nickname is stored as given, and only the other players are told.
void RoomSide::rename(RoomId id, int actor, const std::string& nickname) {
    Room* room = find_mutable(id);
    if (!room) return;
    for (auto& m : room->members)
        if (m.actor == actor) m.nickname = nickname;
    send_to_others(
        *room, actor, Delivery::Reliable,
        wire::encode(wire::ServerMessage{wire::NicknameChanged{static_cast<std::uint16_t>(actor), nickname}}));
}

std::optional<Refusal> RoomSide::load_scene(RoomId id, int actor, const std::string& scene) {
    Room* room = find_mutable(id);
    if (!room) return Refusal{RefusalReason::WrongState, "not in a room"};
    if (actor != room->master_actor()) {
        ++stats_.dropped_not_owner;
        return Refusal{RefusalReason::NotPermitted, "only the master client loads a scene for the room"};
    }
    if (scene.empty() || !net::utf8_length(scene) || net::has_control_character(scene))
        return Refusal{RefusalReason::InvalidArgument, "scene name is empty or not printable UTF-8"};
    // Kept so that enter() can tell later arrivals which scene the room is in.
    room->scene = scene;
    send_to_others(*room, actor, Delivery::Reliable,
                   wire::encode(wire::ServerMessage{wire::SceneLoad{static_cast<std::uint16_t>(actor), scene}}));
    return std::nullopt;
}

std::optional<Refusal> RoomSide::instantiate(RoomId id, int actor, const wire::InstantiateObject& request) {
    Room* room = find_mutable(id);
    if (!room) return Refusal{RefusalReason::WrongState, "not in a room"};
    // A player creates objects only in his own id range: ids name their owner.
    if (net::actor_of_object_range(request.object) != actor || request.object == net::first_object_id_of(actor)) {
        ++stats_.dropped_not_owner;
        return Refusal{RefusalReason::NotPermitted, "object id is outside the sender's range"};
    }
    // Must come before the assignment below, which would otherwise overwrite the existing record.
    // This also covers an object that was since transferred to another player.
    if (room->objects.contains(request.object)) {
        return Refusal{RefusalReason::InvalidArgument, "object id already in use"};
    }
    if (request.template_name.empty() || !net::utf8_length(request.template_name) ||
        net::has_control_character(request.template_name))
        return Refusal{RefusalReason::InvalidArgument, "template name is empty or not printable UTF-8"};
    // With a limit of 3, the third object is accepted at size 2 and a fourth refused at size 3.
    // Scene objects with a record count as well.
    if (room->objects.size() >= max_objects_) return Refusal{RefusalReason::ServerBusy, "room holds too many objects"};
    room->objects[request.object] = NetObject{actor, true, request.template_name, request.data};
    send_to_others(*room, actor, Delivery::Reliable,
                   wire::encode(wire::ServerMessage{wire::ObjectCreated{
                       request.object, static_cast<std::uint16_t>(actor), request.template_name, request.data}}));
    return std::nullopt;
}

std::optional<Refusal> RoomSide::destroy(RoomId id, int actor, std::uint32_t object) {
    Room* room = find_mutable(id);
    if (!room) return Refusal{RefusalReason::WrongState, "not in a room"};
    auto it = room->objects.find(object);
    // A scene object may have a record after a transfer, but it wasn't instantiated and so can't
    // be destroyed this way.
    if (it == room->objects.end() || !it->second.instantiated)
        return Refusal{RefusalReason::InvalidArgument, "no such instantiated object"};
    if (it->second.owner != actor) {
        ++stats_.dropped_not_owner;
        return Refusal{RefusalReason::NotPermitted, "object belongs to another player"};
    }
    room->objects.erase(it);
    send_to_others(*room, actor, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::ObjectDestroyed{object}}));
    return std::nullopt;
}

// All refusals come before the first change, so a refused transfer leaves the room as it was.
std::optional<Refusal> RoomSide::transfer(RoomId id, int actor, std::uint32_t object, int new_owner) {
    Room* room = find_mutable(id);
    if (!room) return Refusal{RefusalReason::WrongState, "not in a room"};
    // A scene object needs no record to be known; until it has one, owner_of() lets the master
    // client give it away.
    const bool known = room->objects.contains(object) || (object != 0 && object < net::kSceneObjectIdLimit);
    if (!known) return Refusal{RefusalReason::InvalidArgument, "no such object"};
    if (room->owner_of(object) != actor) {
        ++stats_.dropped_not_owner;
        return Refusal{RefusalReason::NotPermitted, "object belongs to another player"};
    }
    if (!room->member(new_owner)) return Refusal{RefusalReason::InvalidArgument, "new owner is not in the room"};
    auto it = room->objects.find(object);
    if (it == room->objects.end()) {
        // A scene object handed on takes a record like an instantiated one, under the same bound.
        if (room->objects.size() >= max_objects_)
            return Refusal{RefusalReason::ServerBusy, "room holds too many objects"};
        // The false flag makes leave() return the object to the master client instead of
        // destroying it, and makes enter() announce only its owner.
        room->objects[object] = NetObject{new_owner, false, {}, {}};
    } else {
        it->second.owner = new_owner;
    }
    // The giver is told as well, unlike with instantiate() and destroy(), where the player who
    // asked gets no message from here.
    send_to_all(*room, Delivery::Reliable,
                wire::encode(wire::ServerMessage{wire::OwnerChanged{object, static_cast<std::uint16_t>(new_owner)}}));
    return std::nullopt;
}

void RoomSide::send_to_others(const Room& room, int except_actor, Delivery delivery,
                              std::span<const std::uint8_t> packet) {
    // The list is a member so its memory is reused between calls; each call overwrites it, so
    // calls must not nest.
    scratch_peers_.clear();
    for (const auto& m : room.members)
        if (m.actor != except_actor) scratch_peers_.push_back(m.peer);
    if (!scratch_peers_.empty()) outbox_.send_to_many(scratch_peers_, delivery, packet);
}

void RoomSide::send_to_all(const Room& room, Delivery delivery, std::span<const std::uint8_t> packet) {
    // No player has actor number 0, so nobody is left out.
    send_to_others(room, 0, delivery, packet);
}

}  // namespace korvalin::server
