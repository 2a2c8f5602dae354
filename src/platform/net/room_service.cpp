/*
 * Makes the client through the installed factory on first request; a tick polls an existing client
 * but never makes one.
 */
#include "platform/net/room_service.h"

namespace korvalin::net {

void RoomService::set_factory(Factory factory) {
    // Without this, client() would keep returning the old factory's client.
    client_.reset();
    factory_ = std::move(factory);
}

RoomClient* RoomService::client() {
    if (!client_ && factory_) client_ = factory_();
    return client_.get();
}

void RoomService::tick(const GameTime&) {
    if (client_) client_->poll();
}

RoomService& room_service(Services& services) {
    if (auto* found = services.game.find<RoomService>()) return *found;
    return services.game.add(std::make_unique<RoomService>());
}

}  // namespace korvalin::net
