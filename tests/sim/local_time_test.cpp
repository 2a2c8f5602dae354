/*
 * Checks that a date and a time written as text become one LocalDateTime, and that moments which
 * do not fit throw ScriptError.
 */
#include <gtest/gtest.h>

#include "sim/local_time.h"
#include "sim/script_error.h"

namespace korvalin::sim {
namespace {

// Seconds may be left out and then count as 0. 2024 is a leap year, so 29 February is accepted.
TEST(LocalTime, ReadsDateAndTime) {
    const LocalDateTime m = parse_local_time("2024-12-24", "18:30:05");
    EXPECT_EQ(m.year, 2024);
    EXPECT_EQ(m.month, 12);
    EXPECT_EQ(m.day, 24);
    EXPECT_EQ(m.hour, 18);
    EXPECT_EQ(m.minute, 30);
    EXPECT_EQ(m.second, 5);
    EXPECT_EQ(parse_local_time("2024-02-29", "00:00").second, 0);
}

// Covers the same day in a common year, fields just past their range, and too few or too many time
// parts. 1900 is refused although the date exists.
TEST(LocalTime, RefusesImpossibleMoments) {
    for (const auto& [date, time] : std::vector<std::pair<const char*, const char*>>{
             {"2023-02-29", "12:00"},
             {"2024-13-01", "12:00"},
             {"2024-04-31", "12:00"},
             {"2024-1-x", "12:00"},
             {"2024-01-01", "24:00"},
             {"2024-01-01", "12:60"},
             {"2024-01-01", "12"},
             {"2024-01-01", "12:00:00:00"},
             {"1900-01-01", "12:00"},
         })
        EXPECT_THROW(parse_local_time(date, time), ScriptError) << date << " " << time;
}

}  // namespace
}  // namespace korvalin::sim
