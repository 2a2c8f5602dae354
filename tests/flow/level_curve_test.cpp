// The difficulty curve: a later level needs what the coins of the levels
// before it buy. Level 15 falls to the tower that 800 coins buy in the
// builder (two more floors with weapons, a better weapon and a stone ground
// floor; levels 1 to 14 pay more than that at two stars each, with the
// first-run grant), while the starting tower loses it.
#include "battle/autoplay.h"
#include "flow/flow_fixture.h"
#include "progress/keys.h"

namespace korvalin::test {
namespace {

struct Floor {
    int material;
    int weapon;
};

struct CurveCase {
    const char* tower;
    std::vector<Floor> floors;
    bool wins;
};

class LevelCurveTest : public FlowTest {
protected:
    LevelCurveTest() : FlowTest(KORVALIN_GAME_ASSETS) {}

    void build_tower(const std::vector<Floor>& floors) {
        store().WriteInt(keys::Etagen, static_cast<int>(floors.size()) - 1);
        for (std::size_t i = 0; i < floors.size(); ++i) {
            const int f = static_cast<int>(i);
            store().WriteInt(keys::Upgrade(f), floors[i].material);
            store().WriteInt(keys::Waffe(f), floors[i].weapon);
        }
    }
};

TEST_F(LevelCurveTest, LevelFifteenNeedsTheTowerThatTheEarlierLevelsPayFor) {
    const CurveCase cases[] = {
        {"the starting tower", {{0, 1}}, false},
        {"the tower of 800 coins", {{1, 2}, {0, 1}, {0, 1}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tower);
        store().EraseFile(SaveStore::kDefaultFile);
        build_tower(c.floors);
        const LevelOutcome outcome = play_level(engine(), 15, 300);
        ASSERT_TRUE(outcome.ended) << describe(outcome);
        EXPECT_EQ(outcome.won, c.wins) << describe(outcome);
        EXPECT_EQ(store().Exists(keys::Level), c.wins);
    }
}

// The balance run relies on it: the same tower, level and seed give the same
// battle to the frame.
TEST_F(LevelCurveTest, ALevelPlayedTwiceWithTheSameSeedEndsTheSame) {
    LevelOutcome runs[2];
    for (auto& run : runs) {
        relaunch();
        store().EraseFile(SaveStore::kDefaultFile);
        build_tower({{1, 2}, {0, 1}, {0, 1}});
        run = play_level(engine(), 15, 300);
    }
    ASSERT_TRUE(runs[0].ended) << describe(runs[0]);
    EXPECT_EQ(runs[0].won, runs[1].won);
    EXPECT_EQ(runs[0].stars, runs[1].stars);
    EXPECT_EQ(runs[0].seconds, runs[1].seconds) << describe(runs[0]) << " / " << describe(runs[1]);
}

}  // namespace
}  // namespace korvalin::test
