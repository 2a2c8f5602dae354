// A program with no network transport: the lobby says that this copy has no
// online play, and nothing else breaks.
#include <gtest/gtest.h>

#include "game/game.h"
#include "multiplayer/lobby_connect.h"
#include "platform/media/controls.h"
#include "platform/net/room_service.h"
#include "support/temp_folder.h"

namespace korvalin::test {
namespace {

// Nothing here calls use_room_service, so the lobby meets a game that was given no way to make a
// client. A few frames let the scene settle on its Lost panel.
TEST(NoTransportTest, TheLobbySaysOnlinePlayNeedsTheDesktopGame) {
    TempFolder saves("korvalin-no-transport");
    Game game(KORVALIN_GAME_ASSETS, saves.path(), 5);
    Engine& engine = game.engine();
    engine.scenes().load_now("Lobby");
    for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60.0f);
    GameObject* lost = engine.world().find_any("Canvas/Lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->active_in_hierarchy());
    // The Connecting panel should be inactive, yet it is dereferenced unchecked, so the test
    // relies on find_any returning inactive objects too.
    EXPECT_FALSE(engine.world().find_any("Canvas/Connecting")->active_in_hierarchy());
    EXPECT_EQ(engine.world().find_any("Canvas/Lost/Why")->get<Text>()->text, LobbyConnect::kNoOnlinePlay);
    EXPECT_EQ(net::room_service(engine.services()).existing_client(), nullptr);
}

TEST(NoTransportTest, WithATransportThatCannotConnectTheLobbySaysNoServerAnswered) {
    TempFolder saves("korvalin-no-transport");
    Game game(KORVALIN_GAME_ASSETS, saves.path(), 5);
    // The factory exists but returns null: a transport is present, yet no client comes of it. The
    // lobby must report an unanswered server, not a copy without online play.
    game.use_room_service({}, [](net::ClientSettings) { return std::unique_ptr<net::RoomClient>(); });
    Engine& engine = game.engine();
    engine.scenes().load_now("Lobby");
    for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60.0f);
    EXPECT_EQ(engine.world().find_any("Canvas/Lost/Why")->get<Text>()->text, "No server answered.");
}

}  // namespace
}  // namespace korvalin::test
