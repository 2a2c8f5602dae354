/*
 * Schedules a reminder when the component starts on a new day. Start compares the stored day and
 * month with today and, on a change, stores today, registers the channel and then schedules one
 * randomly drawn text for it.
 */
#include "quests/notifications.h"

#include "platform/core/engine.h"
#include "platform/notify/notifier.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "quests/calendar_day.h"

namespace korvalin {

void Notifications::Start() {
    const LocalDateTime today = engine().services().clock.now();
    SaveStore& s = store();
    // On a first run today is stored here, so the comparison below finds no change and no reminder
    // is scheduled.
    if (!s.Exists(keys::DayN)) {
        s.WriteInt(keys::DayN, today.day);
        s.WriteInt(keys::MonthN, today.month);
    }
    read_into(s, keys::DayN, Day2);
    read_into(s, keys::MonthN, Month2);
    if (is_new_day(Day2, Month2, today.day, today.month)) {
        // With today stored, another start on the same day schedules nothing.
        s.WriteInt(keys::DayN, today.day);
        s.WriteInt(keys::MonthN, today.month);
        CreateNotificationChannel();
    }
}

void Notifications::CreateNotificationChannel() {
    if (auto* notifier = notify::notifier(engine().services()))
        notifier->register_channel({std::string(kChannelId), std::string(kChannelName),
                                    std::string(kChannelDescription), kDefaultImportance});
    SendNotification();
}

void Notifications::SendNotification() {
    // The upper bound is excluded, so four texts give a draw of 0 to 3.
    const int draw = random().range(0, static_cast<int>(kTexts.size()));
    notify::Notification n;
    n.channel = std::string(kChannelId);
    n.title = std::string(kTitle);
    n.text = std::string(kTexts[static_cast<std::size_t>(draw)]);
    n.small_icon = std::string(kSmallIcon);
    n.large_icon = std::string(kLargeIcon);
    n.fire_time = plus_seconds(engine().services().clock.now(), kFireAfterSeconds);
    if (auto* notifier = notify::notifier(engine().services())) notifier->schedule(n);
}

}  // namespace korvalin
