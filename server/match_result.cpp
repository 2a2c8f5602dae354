#include "server/match_result.h"

#include "server/room_side.h"

namespace korvalin::server {

namespace {

// Whether every player but the claimant still in the room has been silent past the limit.
bool others_silent(const Room& room, int claimant, TimeMs now) {
    for (const RoomMember& m : room.members)
        if (m.actor != claimant && now - m.last_relayed < kMatchSilenceLimitMs) return false;
    return true;
}

// Whether `reporter` may claim the victory: each opponent has been silent
// past the limit, or all have left after he met one.
bool opponents_absent(const Room& room, const RoomMember& reporter, TimeMs now) {
    const bool anyone_else = room.members.size() > 1;
    return (anyone_else || reporter.had_opponent) && others_silent(room, reporter.actor, now);
}

}  // namespace

bool waiting_claim_stands(const Room& room, TimeMs now) {
    return room.waiting_claim && !room.result_recorded && others_silent(room, room.waiting_claim->actor, now);
}

ResultVerdict judge_result(const Room& room, int reporter, Delivery delivery, const wire::Match& message, TimeMs now) {
    // A result is about the sender's own tower, an object he instantiated,
    // and travels reliably, as the game sends it.
    const auto object = room.objects.find(message.object);
    if (delivery != Delivery::Reliable || object == room.objects.end() || !object->second.instantiated ||
        object->second.owner != reporter)
        return ResultVerdict::NotAResult;
    const RoomMember* sender = room.member(reporter);
    const auto& p = message.payload;
    const RoomMember* winner = p.size() == 2 ? room.member(p[0] | (p[1] << 8)) : nullptr;
    if (!sender || !winner) return ResultVerdict::BadWinner;
    if (room.result_recorded) return ResultVerdict::AlreadyRecorded;
    if (winner->actor != reporter) return ResultVerdict::Record;  // a concession
    return opponents_absent(room, *sender, now) ? ResultVerdict::Record : ResultVerdict::Unconfirmed;
}

}  // namespace korvalin::server
