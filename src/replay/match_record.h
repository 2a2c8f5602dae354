#pragma once
// What a replay of a match keeps beyond a level's: the room client's session
// as the match scene found it (the room, both players and their names, the
// network objects), and every event the room service's packets handed the
// game, with the frame whose poll handed it over.
#include <cstdint>
#include <vector>

#include "platform/net/session_record.h"

namespace korvalin::replay {

// `frame` frames of the match had run before the poll that handed it over.
struct TimedMessage {
    std::uint32_t frame = 0;
    net::SessionEvent event;
};

struct MatchRecord {
    net::SessionSnapshot room;
    std::vector<TimedMessage> messages;
};

}  // namespace korvalin::replay
