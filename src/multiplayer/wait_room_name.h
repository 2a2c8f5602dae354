#pragma once
// The room's name on the waiting panel, so that the player can tell it to
// the opponent who joins with it: "Room: NAME" while this game is in a room.
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

class WaitRoomName : public Component {
public:
    static constexpr std::string_view kTypeName = "WaitRoomName";

    Ref<Text> Label;

    void Update() override;
};

}  // namespace korvalin
