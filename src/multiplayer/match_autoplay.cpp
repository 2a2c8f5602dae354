/*
 * Drives a match through the same components a player's taps reach. Update looks at the active
 * scene each frame: in the lobby it tries to join until the button has been pressed once, in the
 * match it runs a round of aiming every few frames. Nothing found in a scene is kept, so each step
 * searches the world again and gives up quietly when something is absent.
 */
#include "multiplayer/match_autoplay.h"

#include "multiplayer/lobby_buttons.h"
#include "multiplayer/match_multiplayer.h"
#include "multiplayer/match_weapons.h"
#include "multiplayer/room_access.h"
#include "platform/core/scene_manager.h"
#include "platform/media/controls.h"
#include "shell/scene_names.h"

namespace korvalin {

namespace {

template <class T>
T* find_in_scene(World& world) {
    T* found = nullptr;
    world.for_each([&](GameObject& o) {
        if (!found && o.active_in_hierarchy()) found = o.get<T>();
    });
    return found;
}

}  // namespace

void MatchAutoplay::Awake() { object().set_survives_scene_load(true); }

void MatchAutoplay::Update() {
    const std::string& scene = engine().scenes().active_name();
    if (scene == scenes::Lobby) join_from_lobby();
    // Frames count only in the match scene, and the increment comes first: rounds fall on match
    // frames 15, 30, 45.
    if (scene == scenes::Match && ++frames_ % kAimEveryFrames == 0) aim();
}

void MatchAutoplay::join_from_lobby() {
    const net::RoomClient* client = existing_room_client(*this);
    if (asked_ || !client || !client->in_lobby()) return;
    // The lobby's buttons are shown once the lobby is joined.
    LobbyButtons* buttons = find_in_scene<LobbyButtons>(world());
    if (!buttons || !buttons->joinRoomInput) return;
    // Cleared first so that the field holds nothing but Room after typing.
    buttons->joinRoomInput->text.clear();
    buttons->joinRoomInput->Type(Room);
    buttons->onClickJoinRoom();
    // Set only after the press, so a lobby whose input is not there yet is tried again next frame.
    asked_ = true;
}

void MatchAutoplay::aim() {
    MatchWeapons* weapons = find_in_scene<MatchWeapons>(world());
    const MatchMultiplayer* match = find_in_scene<MatchMultiplayer>(world());
    if (!weapons || !match || match->over()) return;
    // A floor already firing keeps its rhythm; one whose target fell takes the next.
    for (int floor = 1; floor <= MatchWeapons::kFloors; ++floor) {
        weapons->Auswaehlen(floor);
        // A floor that did not become the selected one is skipped; otherwise the order would go to
        // whichever floor is still selected.
        if (weapons->selected() == floor) weapons->GegnerTurm(1);
    }
}

const MatchMultiplayer* MatchAutoplay::finished_match() const {
    if (engine().scenes().active_name() != scenes::Match) return nullptr;
    const MatchMultiplayer* match = find_in_scene<MatchMultiplayer>(world());
    return match && match->over() ? match : nullptr;
}

}  // namespace korvalin
