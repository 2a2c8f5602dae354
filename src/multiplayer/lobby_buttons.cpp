/*
 * Passes taps on the two room buttons to the room handler, if one is set.
 */
#include "multiplayer/lobby_buttons.h"

#include "multiplayer/room_handler.h"

namespace korvalin {

void LobbyButtons::onClickCreateRoom() {
    if (pHandler) pHandler->createNewRoom();
}

void LobbyButtons::onClickJoinRoom() {
    if (pHandler) pHandler->joinOrCreateRoom();
}

}  // namespace korvalin
