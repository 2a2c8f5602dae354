#include "server/match_result.h"

#include "server/room_side.h"

namespace korvalin::server {

namespace {

// Whether `reporter` may claim the victory: each opponent has been silent
// past the limit, or all have left after he met one.
bool opponents_absent(const Room& room, const RoomMember& reporter, TimeMs now) {
    bool anyone_else = false;
    for (const RoomMember& m : room.members) {
        if (m.actor == reporter.actor) continue;
        anyone_else = true;
        if (now - m.last_relayed < kMatchSilenceLimitMs) return false;
    }
    return anyone_else || reporter.had_opponent;
}

}  // namespace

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
