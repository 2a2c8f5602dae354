#include "quests/szene_eins.h"

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/scene_names.h"

namespace korvalin {

void SzeneEins::Start() {
    const LocalDateTime today = engine().services().clock.now();
    count_streak(today.day, today.month);
    start_routine(SwitchToMenu());
}

void SzeneEins::count_streak(int day, int month) {
    SaveStore& s = store();
    seed_int(s, keys::Day2, day);
    seed_int(s, keys::Month2, month);
    Day2 = s.ReadInt(keys::Day2);
    read_into(s, keys::DaysInARow, DaysInARow);
    // Only the day of the month is compared; the first of a month counts as
    // the next day, whatever day came before. A first already counted (this
    // start is the same day again) does not count twice.
    // In 64 bits: a tampered save may hold the largest int as the last day.
    const std::int64_t next_day = std::int64_t{Day2} + 1;
    if (day == next_day || (day == 1 && Day2 != 1)) {
        s.WriteInt(keys::Day2, day);
        s.WriteInt(keys::Month2, month);
        DaysInARow = saturating_add(DaysInARow, 1);
        s.WriteInt(keys::DaysInARow, DaysInARow);
    } else if (day > next_day) {
        // A day was missed: the streak starts again, and tomorrow counts.
        s.Erase(keys::DaysInARow);
        DaysInARow = 0;
        s.WriteInt(keys::DaysInARow, 0);
        s.WriteInt(keys::Day2, day);
        s.WriteInt(keys::Month2, month);
    }
}

Routine SzeneEins::SwitchToMenu() {
    co_await wait(kSplashSeconds);
    Skip();
}

void SzeneEins::Skip() { engine().scenes().load_in_background(std::string(scenes::Menu)); }

}  // namespace korvalin
