#pragma once
// The lobby panel and the scene's one manager that hands it out.
#include <string>

#include "platform/core/component.h"

namespace korvalin {

class ShowRooms;

class LobbyCanvas : public Component {
public:
    static constexpr std::string_view kTypeName = "LobbyCanvas";

    Ref<ShowRooms> _roomLayoutGroup;
    ShowRooms* RoomLayoutGroup() const { return _roomLayoutGroup.get(); }

    // A room entry's tap tells the panel the room's name; the entry's own
    // button joins the room.
    void OnClickJoinRoom(const std::string& roomName);
};

class MainCanvasManager : public Component {
public:
    static constexpr std::string_view kTypeName = "MainCanvasManager";

    Ref<korvalin::LobbyCanvas> _lobbyCanvas;
    korvalin::LobbyCanvas* LobbyCanvas() const { return _lobbyCanvas.get(); }

    // The scene's manager: the first one created, looked up in the world
    // (the engine's services are the game's only globals).
    static MainCanvasManager* Instance(const World& world);
};

}  // namespace korvalin
