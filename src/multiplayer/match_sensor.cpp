/*
 * Reports the owner's loss to the match's MatchMultiplayer when a boss-tagged piece enters the
 * trigger on his device.
 */
#include "multiplayer/match_sensor.h"

#include "battle/tags.h"
#include "multiplayer/match_multiplayer.h"
#include "multiplayer/room_access.h"

namespace korvalin {

void MatchSensor::OnTriggerEnter(GameObject& other) {
    if (!other.compare_tag(tags::BossTower) && !other.compare_tag(tags::BossTower2)) return;
    const net::RoomClient* client = existing_room_client(*this);
    // Without a room no actor can match Owner, so nothing is reported.
    if (!client || !client->in_room() || client->local_actor() != Owner) return;
    GameObject* match = Match.get();
    if (auto* end = match ? match->get<MatchMultiplayer>() : nullptr) end->own_top_piece_fell();
}

}  // namespace korvalin
