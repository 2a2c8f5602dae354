/*
 * Ties a list entry's button to the room it names. A tap is bound in Start to the lobby panel's
 * OnClickJoinRoom, while JoinRoom asks the client directly.
 */
#include "multiplayer/room_listing.h"

#include "multiplayer/lobby_canvas.h"
#include "multiplayer/room_access.h"

namespace korvalin {

void RoomListing::Start() {
    // The entry tells the lobby panel of its taps, with the label's text.
    Button* button = object().get<Button>();
    if (!button) return;
    MainCanvasManager* manager = MainCanvasManager::Instance(world());
    LobbyCanvas* canvas = manager ? manager->LobbyCanvas() : nullptr;
    if (!canvas) return;
    // The name is copied into the binding here, so it must be set before Start; a later
    // SetRoomNameText changes the label but not what a tap passes on.
    const std::string label = _roomNameText ? _roomNameText->text : RoomName;
    button->onClick.push_back(Binding{canvas->object().ref(), std::string(LobbyCanvas::kTypeName), "OnClickJoinRoom",
                                      label});
}

void RoomListing::OnDestroy() {
    if (Button* button = object().get<Button>()) button->onClick.clear();
}

void RoomListing::SetRoomNameText(const std::string& text) {
    RoomName = text;
    if (_roomNameText) _roomNameText->text = text;
}

void RoomListing::JoinRoom() {
    if (net::RoomClient* client = room_client(*this)) client->join_room(RoomName);
}

}  // namespace korvalin
