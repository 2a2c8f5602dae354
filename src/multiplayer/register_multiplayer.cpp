#include "multiplayer/instantiate_tower_multiplayer.h"
#include "multiplayer/lobby_buttons.h"
#include "multiplayer/lobby_canvas.h"
#include "multiplayer/lobby_connect.h"
#include "multiplayer/player_names.h"
#include "multiplayer/room_handler.h"
#include "multiplayer/room_listing.h"
#include "multiplayer/show_rooms.h"
#include "multiplayer/wait_multiplayer.h"
#include "platform/core/reflection.h"

namespace korvalin {

namespace {

void register_lobby(TypeRegistry& types) {
    types.add<LobbyConnect>()
        .field("versionName", &LobbyConnect::versionName)
        .field("sectionView1", &LobbyConnect::sectionView1)
        .field("sectionView2", &LobbyConnect::sectionView2)
        .field("sectionView3", &LobbyConnect::sectionView3)
        .field("DisconnectText", &LobbyConnect::DisconnectText);
    types.add<RoomListing>()
        .field("_roomNameText", &RoomListing::_roomNameText)
        .field("RoomName", &RoomListing::RoomName)
        .field("Updated", &RoomListing::Updated)
        .op("SetRoomNameText", &RoomListing::SetRoomNameText)
        .op("JoinRoom", &RoomListing::JoinRoom);
    types.add<ShowRooms>().field("_roomListing", &ShowRooms::_roomListing).field("spacing", &ShowRooms::spacing);
    types.add<LobbyCanvas>()
        .field("_roomLayoutGroup", &LobbyCanvas::_roomLayoutGroup)
        .op("OnClickJoinRoom", &LobbyCanvas::OnClickJoinRoom);
    types.add<MainCanvasManager>().field("_lobbyCanvas", &MainCanvasManager::_lobbyCanvas);
    types.add<Name>().field("Input", &Name::Input).field("text_", &Name::text_).op("ChangeName", &Name::ChangeName);
    types.add<Name2>().field("text1_", &Name2::text1_).field("text2_", &Name2::text2_);
    types.add<NamesMultiplayer>()
        .field("text1_", &NamesMultiplayer::text1_)
        .field("text2_", &NamesMultiplayer::text2_)
        .field("text1_2", &NamesMultiplayer::text1_2)
        .field("text2_2", &NamesMultiplayer::text2_2);
}

void register_match_setup(TypeRegistry& types) {
    types.add<RoomHandler>()
        .field("lobbyButtons", &RoomHandler::lobbyButtons)
        .field("Wait", &RoomHandler::Wait)
        .field("WaitText", &RoomHandler::WaitText)
        .field("RefusalText", &RoomHandler::RefusalText)
        .op("createNewRoom", &RoomHandler::createNewRoom)
        .op("joinOrCreateRoom", &RoomHandler::joinOrCreateRoom)
        .op("moveScene", &RoomHandler::moveScene)
        .op("Check", &RoomHandler::Check);
    types.add<LobbyButtons>()
        .field("pHandler", &LobbyButtons::pHandler)
        .field("createRoomInput", &LobbyButtons::createRoomInput)
        .field("joinRoomInput", &LobbyButtons::joinRoomInput)
        .op("onClickCreateRoom", &LobbyButtons::onClickCreateRoom)
        .op("onClickJoinRoom", &LobbyButtons::onClickJoinRoom);
    types.add<WaitMultiplayer>().field("Wait", &WaitMultiplayer::Wait);
    types.add<InstantiateTowerMultiplayer>()
        .field("ID", &InstantiateTowerMultiplayer::ID)
        .field("Owner", &InstantiateTowerMultiplayer::Owner)
        .field("Turm", &InstantiateTowerMultiplayer::Turm)
        .field("Tower", &InstantiateTowerMultiplayer::Tower)
        .field("text1_", &InstantiateTowerMultiplayer::text1_)
        .field("text2_", &InstantiateTowerMultiplayer::text2_);
}

}  // namespace

void register_multiplayer_types(TypeRegistry& types) {
    register_lobby(types);
    register_match_setup(types);
}

}  // namespace korvalin
