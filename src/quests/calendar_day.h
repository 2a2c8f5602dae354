#pragma once
// Whether today is a new day against a stored day of month and month. The
// year is not stored, so a month before the stored one means the year has
// turned: without that, a gift opened on 31 December could never come again.
namespace korvalin {

inline bool is_new_day(int stored_day, int stored_month, int day, int month) {
    return stored_day < day || stored_month < month || month < stored_month;
}

}  // namespace korvalin
