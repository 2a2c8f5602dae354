// The engine's services: one seedable random source with the bounds the game
// relies on, queued draws for tests, the settable local clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/core/game_time.h"
#include "platform/core/services.h"

namespace korvalin::test {
namespace {

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    Random a(42), b(42), c(43);
    std::vector<int> da, db, dc;
    for (int i = 0; i < 20; ++i) {
        da.push_back(a.range(0, 1000));
        db.push_back(b.range(0, 1000));
        dc.push_back(c.range(0, 1000));
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
    // By now a has made 20 draws, so getting the first value back shows that seed() resets the
    // whole state and not just the start value.
    a.seed(42);
    EXPECT_EQ(a.range(0, 1000), da.front()) << "reseeding starts the sequence again";
}

TEST(RandomTest, IntegersIncludeTheLowerBoundAndExcludeTheUpper) {
    Random r(7);
    std::set<int> seen;
    // With 2000 draws over six values, missing one is practically out of the question, and the
    // fixed seed makes the result the same on each run.
    for (int i = 0; i < 2000; ++i) seen.insert(r.range(1, 7));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.range(5, 5), 5) << "an empty range yields its lower bound";
    EXPECT_EQ(r.range(-3, -2), -3);
}

TEST(RandomTest, RealsStayWithinBothBoundsAndAnEqualPairYieldsThatBound) {
    Random r(9);
    // Both start outside the interval on the wrong side, so the first draw replaces them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = r.range(0.25f, 0.5f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 0.5f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 0.26f);
    EXPECT_GT(hi, 0.49f);
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f) << "both bounds are included";
}

TEST(RandomTest, QueuedValuesAreTakenInOrderAndCheckedAgainstTheDrawsBounds) {
    Random r;
    // One queue serves integer and real draws alike. A value is checked when it is drawn, since
    // only then are the bounds and the kind of draw known.
    r.queue(3);
    r.queue(1.0);  // the upper bound of a real draw is a value it can return
    r.queue(7);    // ... of an integer draw it is not
    EXPECT_EQ(r.range(1, 7), 3);
    EXPECT_EQ(r.range(0.0f, 1.0f), 1.0f);
    EXPECT_EQ(r.take_error(), std::nullopt);
    EXPECT_EQ(r.range(1, 7), 1) << "a value that does not fit gives the lower bound";
    const auto error = r.take_error();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("integer from 1 up to but not including 7"), std::string::npos) << *error;
    // The refused 7 was used up as well; it does not stay to spoil the next draw.
    EXPECT_EQ(r.queued(), 0u);
}

TEST(RandomTest, AQueuedValueFarBeyondTheTypesRangeIsRefusedNotCast) {
    Random r;
    // 1e20 does not fit an int and -1e300 does not fit a float. Converting either is undefined in
    // C++, so the bounds have to be compared while the value is still a double. 2.5 lies within 0
    // to 10 and is refused only for its fraction.
    r.queue(1e20);
    r.queue(-1e300);
    r.queue(2.5);
    EXPECT_EQ(r.range(0, 10), 0);
    EXPECT_NE(r.take_error(), std::nullopt);
    EXPECT_EQ(r.range(-1.0f, 1.0f), -1.0f);
    EXPECT_NE(r.take_error(), std::nullopt);
    EXPECT_EQ(r.range(0, 10), 0) << "a whole number is needed for an integer draw";
    EXPECT_NE(r.take_error(), std::nullopt);
}

TEST(RandomTest, TraceLogsEachDrawWithItsBounds) {
    Random r;
    Log log;
    log.set_echo(false);
    r.set_trace(&log);
    r.queue(4);
    r.queue(0.5);
    r.range(1, 7);
    r.range(0.0f, 1.0f);
    // The brackets carry the rule for the bounds: ")" for the excluded upper bound of integers,
    // "]" for the included one of reals.
    EXPECT_TRUE(log.contains("random int [1, 7) -> 4"));
    EXPECT_TRUE(log.contains("random real [0, 1] -> 0.5"));
}

TEST(LogTest, KeepsTheMostRecentLinesEachCutToItsBoundWhileTheOutputGetsThemWhole) {
    Log log;
    std::size_t longest_output = 0;
    log.set_sink([&](LogLevel, std::string_view text) { longest_output = std::max(longest_output, text.size()); });
    for (std::size_t i = 0; i < Log::kKeptLines + 10; ++i) log.debug("line " + std::to_string(i));
    EXPECT_EQ(log.lines().size(), Log::kKeptLines);
    EXPECT_EQ(log.written(), Log::kKeptLines + 10);
    EXPECT_EQ(log.dropped(), 10u);
    EXPECT_EQ(log.lines().front(), "line 10");
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "line 9"), 0)
        << "the oldest lines are the ones dropped";

    // A long line of two-byte characters is cut on a character boundary.
    std::string wide;
    while (wide.size() < 3 * Log::kKeptLineBytes) wide += "\xC3\xA4";  // "ä"
    log.error(wide);
    EXPECT_EQ(longest_output, wide.size());
    const std::string& kept = log.lines().back();
    // The 4 extra bytes are the mark for a cut: a space and the three-byte ellipsis.
    EXPECT_LE(kept.size(), Log::kKeptLineBytes + 4);
    EXPECT_EQ(kept.substr(kept.size() - 4), " \xE2\x80\xA6") << "marked as cut";
    // Each character takes two bytes, so an odd length before the mark would mean half a character
    // was kept.
    EXPECT_EQ((kept.size() - 4) % 2, 0u) << "no character cut in two";
    EXPECT_EQ(log.levels().back(), LogLevel::Error);
    EXPECT_EQ(log.lines().size(), Log::kKeptLines);
}

TEST(LocalClockTest, ASetClockRunsOnWithRealTimeAndIgnoresTheTimeScale) {
    GameTime time;
    LocalClock clock(time);
    EXPECT_FALSE(clock.is_set());
    clock.set({2024, 12, 31, 23, 59, 30});
    time.scale = 0;
    // 30 s before midnight plus 45 s gives 00:00:15, which carries through minute, hour, day,
    // month and year at once. The seconds get a tolerance because 2700 float steps are summed.
    for (int i = 0; i < 45 * 60; ++i) time.advance(1.0f / 60.0f);  // 45 s of frames
    const LocalDateTime now = clock.now();
    EXPECT_EQ(now.year, 2025);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.minute, 0);
    EXPECT_NEAR(now.second, 15, 1);
}

TEST(AppServicesTest, QuitURLsAndMasterVolumeAreKeptForTheShell) {
    AppServices app;
    std::vector<std::string> opened;
    app.set_url_opener([&](const std::string& url) { opened.push_back(url); });
    EXPECT_FALSE(app.quit_requested());
    // quit() only sets a flag, which is why the test can go on after it. An opened address goes
    // both to the opener and to the list the app keeps.
    app.quit();
    EXPECT_TRUE(app.quit_requested());
    app.open_url("https://example.org/a");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a"});
    EXPECT_EQ(app.opened_urls(), opened);
    EXPECT_EQ(app.master_volume(), 1.0f);
    app.set_master_volume(0.25f);
    EXPECT_EQ(app.master_volume(), 0.25f);
}

}  // namespace
}  // namespace korvalin::test
