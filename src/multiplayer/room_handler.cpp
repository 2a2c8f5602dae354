/*
 * Carries the player from a room request to the match scene. A create or join request goes to the
 * room client, whose answer comes back through on_joined_room or on_refused. Joining leads to
 * moveScene, which loads the match at once when both players are present; otherwise it starts the
 * waiting text and a repeating Check that loads the match later. The object outlives scene
 * changes, so Update also runs in scenes outside the lobby and the match, and there it ends the
 * connection.
 */
#include "multiplayer/room_handler.h"

#include <array>

#include "multiplayer/lobby_buttons.h"
#include "multiplayer/panels.h"
#include "multiplayer/player_names.h"
#include "platform/core/scene_manager.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/scene_names.h"

namespace korvalin {

namespace {

constexpr std::array<std::string_view, 4> kWaitingTexts{"Wait for second Player..", "Wait for second Player.",
                                                        "Wait for second Player..", "Wait for second Player..."};
constexpr int kMatchPlayers = 2;

}  // namespace

void RoomHandler::Awake() {
    // One handler per run: one left from an earlier lobby visit gives way to this one.
    world().for_each([&](GameObject& o) {
        // The search meets this object too, and it must not destroy itself. The older handler
        // stops listening first, so that room reports reach only the new one.
        if (&o == &object()) return;
        if (auto* older = o.get<RoomHandler>()) {
            older->stop_listening();
            destroy(o);
        }
    });
    object().set_survives_scene_load(true);
    listen();
}

void RoomHandler::Update() {
    const std::string& scene = engine().scenes().active_name();
    if (scene == scenes::Lobby || scene == scenes::Match) return;
    // Only a client that already exists is looked up, since making one just to disconnect it would
    // be pointless.
    net::RoomClient* client = existing_room_client(*this);
    if (client && client->state() != net::ClientState::Disconnected) client->disconnect();
}

std::string RoomHandler::typed_room(bool create) const {
    if (!lobbyButtons) return {};
    const Ref<InputField>& input = create ? lobbyButtons->createRoomInput : lobbyButtons->joinRoomInput;
    return input ? input->text : std::string();
}

void RoomHandler::createNewRoom() {
    // An earlier refusal is cleared before the new request, so the text shown belongs to the
    // latest attempt.
    if (RefusalText) RefusalText->text.clear();
    if (net::RoomClient* client = room_client(*this)) client->create_room(typed_room(true), room_options());
}

void RoomHandler::joinOrCreateRoom() {
    if (RefusalText) RefusalText->text.clear();
    if (net::RoomClient* client = room_client(*this)) client->join_or_create_room(typed_room(false), room_options());
}

void RoomHandler::on_joined_room() {
    moveScene();
    log().debug("We are connected to the room");
}

void RoomHandler::on_refused(const net::Refusal& refusal) {
    // The player stays in the lobby; he is told why.
    if (RefusalText) RefusalText->text = refusal_message(refusal);
}

void RoomHandler::moveScene() {
    net::RoomClient* client = room_client(*this);
    if (client && client->player_count() == kMatchPlayers) {
        lobbyButtons = {};
        load_match();
        return;
    }
    set_shown(Wait, true);
    start_routine(WaitForPlayer(true));
    // Joining again while a check still repeats would leave two timers running and only one handle
    // to cancel, so the old one goes first.
    if (checking_) cancel(check_);
    checking_ = true;
    check_ = repeat(0, kCheckPeriod, [this] { Check(); });
}

void RoomHandler::Check() {
    net::RoomClient* client = room_client(*this);
    // The timer keeps calling until both players are present; the scene test keeps a late call
    // from loading the match again.
    if (!client || client->player_count() != kMatchPlayers || engine().scenes().active_name() == scenes::Match) return;
    read_into(store(), keys::PlayerName, name);
    cancel(check_);
    checking_ = false;
    client->set_nickname(service_nickname(name));
    log().debug(client->local_nickname());
    // These point at objects of the lobby scene, which this handler outlives. Emptying WaitText
    // also ends WaitForPlayer at its next step, at most 0.5 s later.
    lobbyButtons = {};
    Wait = {};
    WaitText = {};
    RefusalText = {};
    load_match();
}

Routine RoomHandler::WaitForPlayer(bool Ja) {
    // Ja never changes while it runs: the texts go round until the match loads.
    if (!Ja) co_return;
    // The wait comes before the text, so the first one appears after 0.5 s. Step runs 0, 1, 2, 3
    // and then (3 + 1) % 4 = 0, a round of 2 s.
    for (std::size_t step = 0;; step = (step + 1) % kWaitingTexts.size()) {
        co_await wait(kTextStep);
        if (!WaitText) co_return;  // released on loading the match
        WaitText->text = std::string(kWaitingTexts[step]);
    }
}

void RoomHandler::load_match() { engine().scenes().load(std::string(scenes::Match)); }

std::string refusal_message(const net::Refusal& refusal) {
    using R = net::RefusalReason;
    switch (refusal.reason) {
        case R::InvalidRoomName: return "Room names have 1 to 32 letters and no control characters.";
        case R::InvalidNickname: return "Names have at most 24 letters and no control characters.";
        case R::RoomNameTaken: return "A room of that name exists already.";
        case R::RoomFull: return "That room is full.";
        case R::RoomMissing: return "That room is gone.";
        case R::RoomClosed: return "That room is closed.";
        case R::RateLimited: return "Too many requests; wait a moment.";
        case R::WrongState: return "Not now: wait for the lobby.";
        case R::ServerBusy: return "The server is busy. Try again later.";
        // Reasons without a text of their own show what the service sent along.
        default: return "The server refused: " + refusal.text;
    }
}

}  // namespace korvalin
