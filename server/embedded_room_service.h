#pragma once
// The factory a program that links both the client layer and the server
// hands to ClientSettings::embedded_service, so the game can host the room
// service in its own process when nothing answers on this machine.
#include "platform/net/embedded_service.h"

namespace korvalin::server {

// Starts a RoomServiceThread with the defaults and the request's address,
// port and game version.
net::EmbeddedServiceFactory embedded_room_service();

}  // namespace korvalin::server
