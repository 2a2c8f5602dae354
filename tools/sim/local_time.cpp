/*
 * Turns a date word and a time word into a LocalDateTime, first splitting each into whole numbers
 * and then checking the ranges. A word that fails either step throws a ScriptError that quotes it.
 */
#include "sim/local_time.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "sim/script_error.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {

// "2024-12-24" with '-' -> {2024, 12, 24}; each part digits only.
std::optional<std::vector<int>> parts(std::string_view text, char separator, std::size_t min_count,
                                      std::size_t max_count) {
    std::vector<int> out;
    while (true) {
        const auto at = text.find(separator);
        const std::string_view part = text.substr(0, at);
        // An empty part rejects "12:" and "12::30", and the digit test rejects signs such as "+5".
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        const auto v = parse_integer(part);
        // The upper bound keeps the cast to int in range.
        if (!v || *v > 100000) return std::nullopt;
        out.push_back(static_cast<int>(*v));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    if (out.size() < min_count || out.size() > max_count) return std::nullopt;
    return out;
}

// 2024 and 2000 are leap years, 1900 is not.
bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table.
int days_in(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

LocalDateTime parse_local_time(std::string_view date, std::string_view time) {
    const auto d = parts(date, '-', 3, 3);
    if (!d) throw ScriptError(fmt::format("\"{}\" is not a date YYYY-MM-DD", date));
    const auto t = parts(time, ':', 2, 3);
    if (!t) throw ScriptError(fmt::format("\"{}\" is not a time HH:MM or HH:MM:SS", time));
    LocalDateTime m;
    m.year = (*d)[0];
    m.month = (*d)[1];
    m.day = (*d)[2];
    m.hour = (*t)[0];
    m.minute = (*t)[1];
    m.second = t->size() == 3 ? (*t)[2] : 0;
    // The month is tested before days_in uses it. 2023-02-29 fails because 29 is above 28.
    if (m.year < 1970 || m.month < 1 || m.month > 12 || m.day < 1 || m.day > days_in(m.year, m.month))
        throw ScriptError(fmt::format("there is no day {}", date));
    if (m.hour > 23 || m.minute > 59 || m.second > 59) throw ScriptError(fmt::format("there is no time {}", time));
    return m;
}

}  // namespace korvalin::sim
