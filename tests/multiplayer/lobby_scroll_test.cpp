// The lobby's room list with more rooms than its window shows, under the
// player's pointer as the window routes it: a swipe, the arrows and the
// wheel scroll it within its first and last entries, only the entries in
// the window take a tap, and a tap on the last one joins that room.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "multiplayer/room_list_scroll.h"
#include "multiplayer/show_rooms.h"
#include "platform/sdl/input_router.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

constexpr const char* kList = "Canvas/Lobby/RoomWindow/Rooms";
constexpr const char* kWindow = "Canvas/Lobby/RoomWindow";

class LobbyScrollTest : public ::testing::Test {
protected:
    net::testing::LoopbackServer server;
    Copy player{server.port(), 7};
    InputRouter router{player.engine()};
    std::vector<std::unique_ptr<net::testing::TestClient>> hosts;  // each waits in a room of his own

    void TearDown() override { player.log_errors.check(player.engine().log()); }

    void frame() {
        player.engine().frame(kFrame);
        for (auto& host : hosts) host->client.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    bool until(const std::function<bool()>& done, double seconds = 10) {
        return frames_until([this] { frame(); }, done, seconds);
    }

    // Rooms "Room 1" to "Room N", each opened by a player who waits in it.
    void open_rooms(int n) {
        for (int i = 1; i <= n; ++i) {
            auto& host = *hosts.emplace_back(std::make_unique<net::testing::TestClient>(server.port()));
            host.client.connect("0.1");
            ASSERT_TRUE(until([&] { return host.reports.connected > 0; }));
            host.client.create_room("Room " + std::to_string(i), {});
            ASSERT_TRUE(until([&] { return host.reports.rooms_joined > 0; }));
        }
    }
    void enter_lobby_with(std::size_t rooms) {
        player.engine().scenes().load_now("Lobby");
        ASSERT_TRUE(until([&] { return player.shown("Canvas/Lobby") && entries().size() == rooms; }))
            << "the list shows " << entries().size() << " of " << rooms << " rooms";
    }

    std::vector<Ref<RoomListing>>& entries() { return player.component<ShowRooms>(kList)._roomListingButtons; }
    RoomListScroll& scroll() { return player.component<RoomListScroll>(kList); }
    Vec2 on_screen(GameObject& o) { return o.position().xy(); }
    Vec2 on_screen(const std::string& path) { return on_screen(player.find(path)); }
    // The window's top and bottom edges on the screen.
    float window_top() { return on_screen(kWindow).y + player.component<UiRect>(kWindow).size.y / 2; }
    float window_bottom() { return on_screen(kWindow).y - player.component<UiRect>(kWindow).size.y / 2; }

    void tap(Vec2 at) {
        router.pointer_down(at);
        router.pointer_up(at);
    }
    // A finger drawn up the window by `distance` points, in steps.
    void swipe_up(float distance) {
        const Vec2 from = on_screen(kWindow);
        router.pointer_down(from);
        for (int i = 1; i <= 10; ++i) router.pointer_move({from.x, from.y + distance * static_cast<float>(i) / 10});
        router.pointer_up({from.x, from.y + distance});
    }
};

TEST_F(LobbyScrollTest, ASwipeScrollsToTheLastRoomAndATapThereJoinsIt) {
    ASSERT_NO_FATAL_FAILURE(open_rooms(9));
    ASSERT_NO_FATAL_FAILURE(enter_lobby_with(9));
    GameObject& last = entries().back()->object();
    EXPECT_EQ(entries().back()->RoomName, "Room 9");
    EXPECT_TRUE(player.shown("Canvas/Lobby/RoomBar")) << "more rooms than the window shows: the scroll bar is there";
    ASSERT_LT(on_screen(last).y + 27, window_bottom()) << "the last room starts out of view";

    // A room under the window's edge, still on the screen, is not there for a tap.
    const Vec2 hidden = on_screen(entries()[5]->object());
    ASSERT_LT(hidden.y + 27, window_bottom());
    ASSERT_GT(hidden.y, -360);
    tap(hidden);
    EXPECT_FALSE(until([&] { return player.client().state() != net::ClientState::InLobby; }, 0.5));

    swipe_up(400);  // further than the list goes
    frame();
    EXPECT_FLOAT_EQ(scroll().offset(), 9 * 62 - 284) << "kept at the last room";
    EXPECT_FALSE(player.component<Button>("Canvas/Lobby/RoomBar/Down").interactable);
    EXPECT_TRUE(player.component<Button>("Canvas/Lobby/RoomBar/Up").interactable);
    const float y = on_screen(last).y;
    EXPECT_GT(y - 27, window_bottom() - 0.01f);
    EXPECT_LT(y + 27, window_top());

    tap(on_screen(last));
    ASSERT_TRUE(until([&] { return player.client().in_room(); }));
    EXPECT_EQ(player.client().room_name(), "Room 9");
    EXPECT_TRUE(until([&] { return player.scene() == "Game"; })) << "two players in the room: on into the match";
}

TEST_F(LobbyScrollTest, ArrowsAndTheWheelStepAShorterListComesBackAndAnEmptyOneSaysSo) {
    ASSERT_NO_FATAL_FAILURE(open_rooms(9));
    ASSERT_NO_FATAL_FAILURE(enter_lobby_with(9));
    const Vec2 down = on_screen("Canvas/Lobby/RoomBar/Down"), up = on_screen("Canvas/Lobby/RoomBar/Up");
    EXPECT_FALSE(player.component<Button>("Canvas/Lobby/RoomBar/Up").interactable) << "at the first room";
    EXPECT_FALSE(player.shown("Canvas/Lobby/NoRooms"));
    for (float expected : {124.0f, 248.0f, 274.0f}) {
        tap(down);
        EXPECT_FLOAT_EQ(scroll().offset(), expected);
    }
    tap(up);
    EXPECT_FLOAT_EQ(scroll().offset(), 150);
    router.wheel(on_screen(kWindow), 1);
    EXPECT_FLOAT_EQ(scroll().offset(), 150 - DragArea::kWheelStep) << "the wheel turned away: towards the first rooms";
    router.wheel(on_screen(kWindow), -1);
    EXPECT_FLOAT_EQ(scroll().offset(), 150);

    // Six rooms close: the three left fit, the list is back at its start and the bar goes.
    for (std::size_t i = 0; i < 6; ++i) hosts[i]->client.leave_room();
    ASSERT_TRUE(until([&] { return entries().size() == 3; }));
    frame();
    EXPECT_FLOAT_EQ(scroll().offset(), 0);
    EXPECT_FALSE(player.shown("Canvas/Lobby/RoomBar"));
    swipe_up(200);
    EXPECT_FLOAT_EQ(scroll().offset(), 0) << "nothing to scroll";

    // The last three close: the window says that no room is open.
    for (std::size_t i = 6; i < 9; ++i) hosts[i]->client.leave_room();
    ASSERT_TRUE(until([&] { return entries().empty(); }));
    frame();
    EXPECT_TRUE(player.shown("Canvas/Lobby/NoRooms"));
}

}  // namespace
}  // namespace korvalin::test
