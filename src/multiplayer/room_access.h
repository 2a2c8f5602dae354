#pragma once
// How the multiplayer components reach the room service's client (one per
// run, kept by the engine's services) and hear its reports: a component that
// listens registers in Awake and leaves in OnDestroy, so no report reaches
// a component that is gone.
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/net/room_client.h"
#include "platform/net/room_listener.h"
#include "platform/net/room_service.h"

namespace korvalin {

// The client, made on first use; null when the program installed none.
inline net::RoomClient* room_client(const Component& c) { return net::room_service(c.engine().services()).client(); }
// The client if one was made, without making one.
inline net::RoomClient* existing_room_client(const Component& c) {
    return net::room_service(c.engine().services()).existing_client();
}
// False when this program has no network transport at all (tests, by default).
inline bool has_online_play(const Component& c) { return net::room_service(c.engine().services()).has_factory(); }

// A component that hears the room service.
class RoomListeningComponent : public Component, public net::RoomListener {
public:
    void OnDestroy() override { stop_listening(); }

protected:
    // Returns the client (or null) after registering with it.
    net::RoomClient* listen() {
        net::RoomClient* client = room_client(*this);
        if (client && !listening_) {
            client->add_listener(*this);
            listening_ = true;
        }
        return client;
    }
    void stop_listening() {
        if (!listening_) return;
        if (net::RoomClient* client = existing_room_client(*this)) client->remove_listener(*this);
        listening_ = false;
    }

private:
    bool listening_ = false;
};

}  // namespace korvalin
