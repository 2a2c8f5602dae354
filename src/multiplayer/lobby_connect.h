#pragma once
// The lobby's connection: connects to the room service on creation, joins
// the default lobby once connected, and shows the panel of the state it is
// in: connecting, in the lobby, or disconnected (with why, and the way back).
#include <string>
#include <string_view>

#include "multiplayer/room_access.h"
#include "platform/media/controls.h"

namespace korvalin {

class LobbyConnect : public RoomListeningComponent {
public:
    static constexpr std::string_view kTypeName = "LobbyConnect";
    // On the lost panel when this program has no network transport at all.
    static constexpr std::string_view kNoOnlinePlay = "This copy of the game has no online play";

    std::string versionName = "0.1";  // the game version the service checks
    ObjectRef sectionView1;           // shown while connecting
    ObjectRef sectionView2;           // the lobby: room list and buttons
    ObjectRef sectionView3;           // the connection is lost
    Ref<Text> DisconnectText;         // on the lost panel: what happened

    void Awake() override;

    void on_connected_to_master() override;
    void on_joined_lobby() override;
    void on_connection_lost(net::DisconnectReason reason) override;

private:
    void show_message(std::string_view text);
};

// What a player reads when the connection is gone.
std::string disconnect_message(net::DisconnectReason reason);

}  // namespace korvalin
