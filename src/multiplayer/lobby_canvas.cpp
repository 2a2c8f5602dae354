/*
 * Finds the scene's canvas manager by walking the world, null when there is none; a tapped room
 * name has no effect.
 */
#include "multiplayer/lobby_canvas.h"

#include "platform/core/world.h"

namespace korvalin {

void LobbyCanvas::OnClickJoinRoom(const std::string& /*roomName*/) {}

MainCanvasManager* MainCanvasManager::Instance(const World& world) {
    MainCanvasManager* found = nullptr;
    world.for_each([&](GameObject& o) {
        if (!found) found = o.get<MainCanvasManager>();
    });
    return found;
}

}  // namespace korvalin
