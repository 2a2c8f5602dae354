/*
 * Holds the match still behind the waiting panel until two players are in the room, then lets it
 * run after a short delay.
 */
#include "multiplayer/wait_multiplayer.h"

#include "multiplayer/panels.h"
#include "multiplayer/room_access.h"

namespace korvalin {

namespace {

constexpr int kMatchPlayers = 2;

// Counts 0 without a client or outside a room.
int players(const Component& c) {
    const net::RoomClient* client = existing_room_client(c);
    return client && client->in_room() ? client->player_count() : 0;
}

}  // namespace

void WaitMultiplayer::Awake() {
    if (players(*this) == kMatchPlayers) return;
    set_shown(Wait, true);
    engine().set_time_scale(0);
}

void WaitMultiplayer::Update() {
    if (players(*this) == kMatchPlayers) start_routine(StartLevel());
}

void WaitMultiplayer::OnDestroy() { engine().set_time_scale(1); }

Routine WaitMultiplayer::StartLevel() {
    // Measured in real time because the time scale is 0 here.
    co_await wait_real(kStartDelay);
    set_shown(Wait, false);
    engine().set_time_scale(1);
}

}  // namespace korvalin
