#pragma once
// Which match results the service records. A device reports the end of its
// match as message 6 about its own tower, naming the winner; a report is
// believed only when it is more than a player's wish:
// - a concession: the sender names another player of the room the winner;
// - a claim of victory (the sender names himself) when every opponent has
//   sent nothing this service relayed for at least the silence limit, or
//   has left the room (the service saw both itself).
// A claim while an opponent is still heard is no result yet: it stands if
// every opponent then leaves or stays silent past the limit without another
// word (the claimant may have missed the last words of one who then fell
// silent), and falls at the next word of one. The opponent's own
// concession, if it comes, is the result anyway. Only a room's first
// result counts.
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

// Whether the room's claim waiting for confirmation stands at `now`: every
// other player left, or has been silent past the limit (any word of his
// since the claim has already set it aside).
bool waiting_claim_stands(const Room& room, TimeMs now);

}  // namespace korvalin::server
