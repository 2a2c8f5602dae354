// The launch scene's daily streak and its timed switch to the main menu.
#include <optional>

#include "flow/flow_fixture.h"
#include "progress/keys.h"
#include "quests/szene_eins.h"

namespace korvalin::test {
namespace {

class StreakTest : public FlowTest {
protected:
    // Plays one launch on the given day of 2025. The clock comes before the load and the component
    // is added in code; the frame lets it start and write its keys, so they can be read on return.
    SzeneEins& launch_on(int month, int day) {
        engine().services().clock.set(LocalDateTime{2025, month, day, 9, 0, 0});
        load("1.Szene");
        auto& streak = add<SzeneEins>(make("Streak"));
        frames(1);
        return streak;
    }
    // Keeps a missing key apart from a stored 0: a first start leaves the streak unset, while a
    // missed day writes 0.
    std::optional<int> key(std::string_view k) {
        return store().Exists(k) ? std::optional<int>(store().ReadInt(k)) : std::nullopt;
    }
};

struct StreakCase {
    const char* what;
    std::optional<int> day_before, month_before, streak_before;
    int month, day;
    std::optional<int> day_after, month_after, streak_after;
};

// The next day adds one (15 to 16, an unset streak becoming 1), and a gap such as 16 to 18 sets 0.
// The first of a month adds one too: 20 March with 2 becomes 3 on 1 April. On the same day nothing
// changes. Nor does it on 10 April after 25 March, since 10 is below the stored 25.
TEST_F(StreakTest, CountsConsecutiveDaysByTheDayOfTheMonth) {
    const StreakCase cases[] = {
        {"first start", {}, {}, {}, 3, 15, 15, 3, {}},
        {"the next day", 15, 3, {}, 3, 16, 16, 3, 1},
        {"a day missed", 16, 3, 4, 3, 18, 18, 3, 0},
        {"the day after a new start", 18, 3, 0, 3, 19, 19, 3, 1},
        {"the first of a month", 20, 3, 2, 4, 1, 1, 4, 3},
        {"an earlier day in a later month", 25, 3, 4, 4, 10, 25, 3, 4},
        {"the same day again", 16, 3, 1, 3, 16, 16, 3, 1},
        {"the first of a month again", 1, 4, 3, 4, 1, 1, 4, 3},
        {"first start on the first of a month", {}, {}, {}, 5, 1, 1, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one store, so keys left by the case before would pass for given ones.
        for (auto k : {keys::Day2, keys::Month2, keys::DaysInARow}) store().Erase(k);
        if (c.day_before) store().WriteInt(keys::Day2, *c.day_before);
        if (c.month_before) store().WriteInt(keys::Month2, *c.month_before);
        if (c.streak_before) store().WriteInt(keys::DaysInARow, *c.streak_before);
        SzeneEins& streak = launch_on(c.month, c.day);
        EXPECT_EQ(key(keys::Day2), c.day_after);
        EXPECT_EQ(key(keys::Month2), c.month_after);
        EXPECT_EQ(key(keys::DaysInARow), c.streak_after);
        EXPECT_EQ(streak.DaysInARow, c.streak_after.value_or(0));
    }
}

TEST_F(StreakTest, SwitchesToTheMenuInTheBackgroundAfterTheSplash) {
    launch_on(6, 2);
    // launch_on() has already run one frame: 97 frames are 1.62 s, just before the load is asked
    // for, and three more make 1.67 s.
    run_for(1.6);
    EXPECT_EQ(engine().scenes().active_name(), "1.Szene");
    EXPECT_FALSE(engine().scenes().loading());
    run_for(0.05);  // 1.65 s: the background load is asked for
    EXPECT_TRUE(engine().scenes().loading());
    EXPECT_EQ(engine().scenes().active_name(), "1.Szene");
    frames(1);  // read one frame, switched at the end of the next
    EXPECT_EQ(engine().scenes().active_name(), "Hauptmenue");
}

TEST_F(StreakTest, SkipGoesToTheMenuAtOnce) {
    SzeneEins& streak = launch_on(6, 2);
    streak.Skip();
    // Two frames are enough for the change of scene, far short of the 1.65 s timer, so Skip() does
    // not wait for it.
    frames(2);
    EXPECT_EQ(engine().scenes().active_name(), "Hauptmenue");
}

}  // namespace
}  // namespace korvalin::test
