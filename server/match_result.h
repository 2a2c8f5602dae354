#pragma once
// Which match results the service records. A device reports the end of its
// match as message 6 about its own tower, naming the winner; a report is
// believed only when it is more than a player's wish:
// - a concession: the sender names another player of the room the winner;
// - a claim of victory (the sender names himself) when every opponent has
//   sent nothing this service relayed for at least the silence limit, or
//   has left the room (the service saw both itself).
// A claim while the opponent is still heard is no result: the opponent's
// own concession, if it comes, is. Only the first result of a room counts.
#include <cstdint>

#include "server/outbox.h"

namespace korvalin::server {

struct Room;

enum class ResultVerdict {
    Record,           // the room's result
    NotAResult,       // not about the sender's own object, or on the unreliable channel
    BadWinner,        // no winner, or one who is not in the room
    AlreadyRecorded,  // the room has its result
    Unconfirmed,      // a claim of victory while an opponent is still heard
};

// The service's silence limit: the game's own, in milliseconds. A claimant
// hears the opponent's last message after the service relayed it and claims
// before the service reads the claim, so the service's silence is never the
// shorter of the two.
inline constexpr TimeMs kMatchSilenceLimitMs = static_cast<TimeMs>(wire::kMatchSilenceLimitSeconds) * 1000;

// The verdict on a result `message` from `reporter`, a member of `room`,
// read at `now`. The message has passed the relay's checks.
ResultVerdict judge_result(const Room& room, int reporter, Delivery delivery, const wire::Match& message, TimeMs now);

}  // namespace korvalin::server
