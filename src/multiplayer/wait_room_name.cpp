/*
 * Keeps the label showing the current room's name, or nothing outside a room, and writes to it
 * only when the text changes.
 */
#include "multiplayer/wait_room_name.h"

#include "platform/core/engine.h"
#include "platform/net/room_client.h"

namespace korvalin {

void WaitRoomName::Update() {
    if (!Label) return;
    const net::RoomClient* client = engine().services().existing_room_client();
    std::string shown = client && client->in_room() ? "Room: " + client->room_name() : std::string();
    if (Label->text != shown) Label->text = std::move(shown);
}

}  // namespace korvalin
