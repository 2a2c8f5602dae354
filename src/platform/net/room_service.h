#pragma once
// The multiplayer room service's client as one of the game's services. The
// program installs the factory (the desktop game its ENet client, the
// scenario runner its in-process rooms); the client is made on first use
// and lives across scenes (the lobby connects it, the match scene goes on
// using it). A program without a factory has no online play.
#include <functional>
#include <memory>

#include "platform/core/services.h"
#include "platform/net/room_client.h"

namespace korvalin::net {

class RoomService : public GameService {
public:
    using Factory = std::function<std::unique_ptr<RoomClient>()>;

    void set_factory(Factory factory);
    bool has_factory() const { return static_cast<bool>(factory_); }
    // The factory installed (to put it back after another's use).
    const Factory& factory() const { return factory_; }
    // The client, made on first use; null without a factory.
    RoomClient* client();
    // The client if one was made, without making one (for leaving it).
    RoomClient* existing_client() const { return client_.get(); }
    // Drops the client (and with it its connection); the next use makes a new one.
    void reset() { client_.reset(); }

    // The room service's reports arrive here, on the frame loop.
    void tick(const GameTime& time) override;

private:
    Factory factory_;
    std::unique_ptr<RoomClient> client_;
};

// The engine's room service, added on first use.
RoomService& room_service(Services& services);

}  // namespace korvalin::net
