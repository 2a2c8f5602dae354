#pragma once
// Takes the player from the lobby into a room and from the room into the
// match scene. Lives on across scene changes. Alone in a room it shows the
// waiting panel with its animated text and checks every 0.1 s for the
// second player; with two players each device loads the match for itself.
#include <string>

#include "multiplayer/room_access.h"
#include "platform/media/controls.h"

namespace korvalin {

class LobbyButtons;

class RoomHandler : public RoomListeningComponent {
public:
    static constexpr std::string_view kTypeName = "roomHandler";
    static constexpr double kCheckPeriod = 0.1;
    static constexpr double kTextStep = 0.5;

    Ref<LobbyButtons> lobbyButtons;
    ObjectRef Wait;         // the waiting panel
    Ref<Text> WaitText;     // its label
    Ref<Text> RefusalText;  // the lobby's line for a room the service turned down

    void Awake() override;
    // Out of the lobby and the match (back in the menu), the player leaves the service.
    void Update() override;

    void createNewRoom();
    void joinOrCreateRoom();
    void moveScene();
    void Check();
    Routine WaitForPlayer(bool Ja);

    void on_joined_room() override;
    void on_refused(const net::Refusal& refusal) override;

    // The room the game creates: two players, visible, open.
    static net::RoomOptions room_options() { return {}; }

private:
    std::string name;
    TimerHandle check_;
    bool checking_ = false;
    std::string typed_room(bool create) const;
    void load_match();
};

// What a player reads when the service turned a room request down.
std::string refusal_message(const net::Refusal& refusal);

}  // namespace korvalin
