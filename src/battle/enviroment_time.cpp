/*
 * Reads the clock once at start and swaps the scenery if it is night; a level that runs on into
 * the evening keeps its look.
 */
#include "battle/enviroment_time.h"

#include "platform/core/engine.h"

namespace korvalin {

bool EnviromentTime::is_night(int hour, int month) {
    const bool dark_month = month <= 4 || month >= 9;
    // Hour 20 is night in month 4 but not in month 5.
    return hour >= 22 || hour <= 6 || (dark_month && hour >= 19);
}

void EnviromentTime::Start() {
    const LocalDateTime now = engine().services().clock.now();
    if (!is_night(now.hour, now.month)) return;
    if (GameObject* day = Day.get()) day->set_active(false);
    if (GameObject* night = Night.get()) night->set_active(true);
}

}  // namespace korvalin
