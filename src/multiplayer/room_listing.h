#pragma once
// One entry of the lobby's room list: a button with the room's name that
// joins that room.
#include <string>

#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

class RoomListing : public Component {
public:
    static constexpr std::string_view kTypeName = "RoomListing";

    Ref<Text> _roomNameText;  // the button's label
    std::string RoomName;     // set only by the list
    bool Updated = false;     // seen in the latest room list update

    void Start() override;
    void OnDestroy() override;

    void SetRoomNameText(const std::string& text);
    void JoinRoom();
};

}  // namespace korvalin
