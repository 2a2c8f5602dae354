/*
 * Builds the ENet client and hands it out as a plain RoomClient.
 */
#include "platform/net/enet_room_client.h"

namespace korvalin::net {

std::unique_ptr<RoomClient> make_enet_room_client(ClientSettings settings) {
    return std::make_unique<EnetRoomClient>(std::move(settings));
}

}  // namespace korvalin::net
