#pragma once
// The room client on ENet: the desktop game's. When the configured server is
// this machine and nothing answers, it starts the room service in this
// process (on a thread of its own) and connects to that.
#include <memory>

#include "platform/net/client_settings.h"
#include "platform/net/enet_transport.h"
#include "platform/net/transport_room_client.h"

namespace korvalin::net {

// The desktop game's room transport (GameOptions::room_transport).
std::unique_ptr<RoomClient> make_enet_room_client(ClientSettings settings);

class EnetRoomClient final : public TransportRoomClient {
public:
    explicit EnetRoomClient(ClientSettings settings)
        : TransportRoomClient(std::move(settings), std::make_unique<EnetTransport>()) {}
};

}  // namespace korvalin::net
