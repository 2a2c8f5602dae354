#pragma once
// The lobby's two room buttons and their name inputs.
#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

class RoomHandler;

class LobbyButtons : public Component {
public:
    static constexpr std::string_view kTypeName = "LobbyButtons";

    Ref<RoomHandler> pHandler;
    Ref<InputField> createRoomInput;
    Ref<InputField> joinRoomInput;

    void onClickCreateRoom();
    void onClickJoinRoom();
};

}  // namespace korvalin
