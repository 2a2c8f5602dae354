#pragma once
// The room client on WebSocket: the browser game's (Emscripten's WebSocket
// API), and natively a Boost.Beast client on the same code above the
// transport. One binary message is one wire packet. TCP gives one reliable,
// ordered stream: a message sent unreliably travels like any other, and the
// service decides what a slow reader may lose (see docs/protocol.md).
#include <memory>

#include "platform/net/client_settings.h"
#include "platform/net/client_transport.h"
#include "platform/net/room_client.h"

namespace korvalin::net {

// This build's WebSocket transport (Beast natively, Emscripten's in the browser).
std::unique_ptr<ClientTransport> make_websocket_transport();

// A room client on it, for GameOptions::room_transport. The settings' port
// is the service's WebSocket port; nothing is hosted in this process.
std::unique_ptr<RoomClient> make_websocket_room_client(ClientSettings settings);

}  // namespace korvalin::net
