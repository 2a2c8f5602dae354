/*
 * Awake starts the connection and the rest runs on the room client's callbacks: connected to
 * master asks for the lobby, joined lobby swaps the connecting panel for the room list. A failure
 * in Awake and a later loss both end in show_message, which leaves only the lost panel up.
 */
#include "multiplayer/lobby_connect.h"

#include "multiplayer/panels.h"

namespace korvalin {

void LobbyConnect::Awake() {
    net::RoomClient* client = listen();
    log().debug("Connecting to Server.......");
    if (!client) {
        // A null client has two causes: a program without online play gets its own fixed text,
        // anything else is shown like a failed connection.
        if (!has_online_play(*this)) {
            show_message(kNoOnlinePlay);
            return;
        }
        on_connection_lost(net::DisconnectReason::ConnectFailed);
        return;
    }
    // A connection left over from an earlier visit (a room left, a match
    // ended) starts over, so this lobby sees its own connect and lobby reports.
    if (client->state() != net::ClientState::Disconnected) client->disconnect();
    client->connect(versionName);
}

void LobbyConnect::on_connected_to_master() {
    if (net::RoomClient* client = room_client(*this)) client->join_lobby();
    log().debug("We are connected");
}

void LobbyConnect::on_joined_lobby() {
    set_shown(sectionView1, false);
    set_shown(sectionView2, true);
    log().debug("On Joined Lobby");
}

void LobbyConnect::on_connection_lost(net::DisconnectReason reason) {
    show_message(disconnect_message(reason));
    log().debug("Dis from services");
}

// Both other panels are hidden because a loss can come while connecting or in the lobby. Without a
// DisconnectText the panel still appears, its text unchanged.
void LobbyConnect::show_message(std::string_view text) {
    set_shown(sectionView1, false);
    set_shown(sectionView2, false);
    set_shown(sectionView3, true);
    if (DisconnectText) DisconnectText->text = std::string(text);
}

std::string disconnect_message(net::DisconnectReason reason) {
    using R = net::DisconnectReason;
    switch (reason) {
        case R::GameVersionMismatch: return "The server runs another version of the game.";
        case R::ConnectFailed: return "No server answered.";
        case R::ConnectionTimedOut: return "The connection timed out.";
        case R::ServerShutdown: return "The server was shut down.";
        case R::ServerFull: return "The server is full. Try again later.";
        case R::RateLimited: return "Too many messages: the server closed the connection.";
        case R::IdleTimeout: return "The connection was idle too long.";
        // Reasons not listed above share this general text.
        default: return "The connection to the server was lost.";
    }
}

}  // namespace korvalin
