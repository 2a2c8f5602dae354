#include "multiplayer/wait_room_name.h"

#include "multiplayer/room_access.h"

namespace korvalin {

void WaitRoomName::Update() {
    if (!Label) return;
    const net::RoomClient* client = existing_room_client(*this);
    std::string shown = client && client->in_room() ? "Room: " + client->room_name() : std::string();
    if (Label->text != shown) Label->text = std::move(shown);
}

}  // namespace korvalin
