// The lobby's room list rules, as a table: which rooms of a sequence of
// list updates are shown, in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "multiplayer/show_rooms.h"
#include "support/log_errors.h"
#include "support/temp_folder.h"

namespace korvalin {
namespace {

// The defaults describe a visible room for two players, so a case names only what differs:
// room("duel", 2) is full, room("solo", 0, 1) is empty with space for one.
net::RoomInfo room(std::string name, int players, int max = 2, bool visible = true) {
    return {std::move(name), visible, true, players, max};
}

// Each case needs as many lists in shown as in updates, because the test reads shown[i] for every
// update without a bounds check.
struct ListCase {
    const char* what;
    std::vector<std::vector<net::RoomInfo>> updates;
    std::vector<std::vector<std::string>> shown;  // after each update
};

// Updates within a case build on each other. In "a full room gone and back", the first update
// lists duel, the empty one removes it, and the third brings it back with 2 of 2 players; with no
// entry left to keep, it counts as a full room never listed.
const std::vector<ListCase> kCases{
    {"an open room is listed", {{room("duel", 1)}}, {{"duel"}}},
    {"a full room never listed is left out", {{room("full", 2)}}, {{}}},
    {"a hidden room never listed is left out", {{room("secret", 1, 2, false)}}, {{}}},
    {"a listed room that fills stays listed",
     {{room("duel", 1)}, {room("duel", 2)}, {room("duel", 2)}},
     {{"duel"}, {"duel"}, {"duel"}}},
    {"a listed room that turns hidden stays listed",
     {{room("duel", 1)}, {room("duel", 1, 2, false)}},
     {{"duel"}, {"duel"}}},
    {"a room missing from an update goes at that update's end",
     {{room("a", 1), room("b", 1)}, {room("b", 1)}, {}},
     {{"a", "b"}, {"b"}, {}}},
    {"a full room gone and back is not listed again", {{room("duel", 1)}, {}, {room("duel", 2)}}, {{"duel"}, {}, {}}},
    {"names compare exactly, case included", {{room("Duel", 1), room("duel", 1)}}, {{"Duel", "duel"}}},
    {"entries keep their order of creation", {{room("b", 1)}, {room("a", 1), room("b", 1)}}, {{"b"}, {"b", "a"}}},
    {"a name twice in one update makes one entry", {{room("duel", 1), room("duel", 1)}}, {{"duel"}}},
    {"an empty room of one player is listed", {{room("solo", 0, 1)}}, {{"solo"}}},
};

class RoomListTest : public ::testing::TestWithParam<ListCase> {
protected:
    RoomListTest() : game_(KORVALIN_GAME_ASSETS, folder_.path(), 1) {}
    void TearDown() override { log_errors_.check(game_.engine().log()); }

    Engine& engine() { return game_.engine(); }

    // The list sits on a bare object made in code, so its entry template is assigned here by hand.
    ShowRooms& make_list() {
        GameObject& o = engine().create_object("Rooms");
        auto& list = engine().add_component<ShowRooms>(o);
        list._roomListing = TemplateRef{"RoomEntry", engine().assets().template_blueprint("RoomEntry")};
        return list;
    }

    // The entries' names as the list holds them, checked against their labels and the scene.
    std::vector<std::string> shown(const ShowRooms& list) {
        std::vector<std::string> names;
        for (const auto& entry : list._roomListingButtons) {
            // A dead reference fails the test but is skipped, so the remaining entries can still
            // be checked without dereferencing null.
            EXPECT_TRUE(entry) << "an entry of the list is gone";
            if (!entry) continue;
            names.push_back(entry->RoomName);
            EXPECT_EQ(entry->_roomNameText->text, entry->RoomName);
            EXPECT_FALSE(entry->Updated) << "each update ends with every entry unmarked";
        }
        // Only living children count. A removed entry whose object stayed in the scene would make
        // this number exceed the names.
        std::size_t children = 0;
        for (const ObjectRef& child : list.object().children())
            if (child) ++children;
        EXPECT_EQ(children, names.size()) << "one child object per entry";
        return names;
    }

private:
    // Declared before game_, whose constructor takes this folder's path; the folder is therefore
    // also destroyed after the game.
    test::TempFolder folder_{"korvalin-rooms"};
    Game game_;
    test::LogErrorCheck log_errors_;
};

TEST_P(RoomListTest, ShowsTheRoomsTheRulesAllow) {
    const ListCase& c = GetParam();
    // One list receives all updates of the case, so entries carry over from one to the next.
    ShowRooms& list = make_list();
    for (std::size_t i = 0; i < c.updates.size(); ++i) {
        list.on_room_list_update(c.updates[i]);
        engine().frame(1.0f / 60);  // destruction is carried out at the frame's end
        EXPECT_EQ(shown(list), c.shown[i]) << c.what << ", after update " << i + 1;
    }
}

// Every row runs as a separate test with its own fixture, hence a new game and save folder.
INSTANTIATE_TEST_SUITE_P(ListRules, RoomListTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace korvalin
