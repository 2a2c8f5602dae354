// The daily reminder: scheduled once per new day for 24 hours later, with its
// channel, texts and icons in the log; the schedule kept in the save folder,
// a broken schedule file moved aside, and due reminders shown once.
#include <fstream>

#include "platform/notify/notification_service.h"
#include "quests/menu_fixture.h"
#include "quests/notifications.h"

namespace korvalin::test {
namespace {

// Drives the main menu under a set clock and a queued random source, then reads the outcome from
// the log, the saved day and month, and the notification service's schedule. A reminder comes out
// of loading the menu on a day that differs from the stored one, so the tests write the stored
// day, set the clock and load, in that order. Relaunching on the same save folder shows what was
// really kept on disk.
constexpr const char* kChannelLine =
    "notification channel registered: id \"channel_id\", name \"Default Channel\", description \"Generic notifications\", "
    "importance 3";

class ReminderTest : public MenuFixture {
protected:
    // Looked up anew on each call, since a relaunch may replace the service. The cast is unchecked
    // and relies on the game's notifier being a NotificationService.
    notify::NotificationService& service() {
        return static_cast<notify::NotificationService&>(*notify::notifier(engine().services()));
    }
};

// An empty day_before or month_before means the key is absent from the store, as on a first start.
// The draw picks the reminder's text.
struct ReminderDay {
    const char* what;
    std::optional<int> day_before, month_before;
    int month, day, hour, minute;
    int draw;
    const char* scheduled;  // the logged line's tail, or nullptr for none
};

TEST_F(ReminderTest, ANewDaySchedulesOneReminderForTheSameTimeTomorrow) {
    // New year's eve has the stored day 31 in month 3 against 31 December, so only the month tells
    // the days apart. New year's day goes from 31/12 to 1/1, so a smaller date must count as new
    // too.
    const ReminderDay cases[] = {
        {"first start", {}, {}, 3, 15, 9, 0, 0, nullptr},
        {"the same day", 15, 3, 3, 15, 18, 0, 0, nullptr},
        {"the next day", 15, 3, 3, 16, 9, 30, 0,
         "text \"Pick up your daily reward\", small icon \"icon_small\", large icon \"icon_big\", fires at 2025-03-17 09:30:00 local time"},
        {"the last evening of a month", 16, 3, 3, 31, 22, 45, 1,
         "text \"Your enemies are waiting for you\", small icon \"icon_small\", large icon \"icon_big\", fires at 2025-04-01 22:45:00 local time"},
        {"new year's eve", 31, 3, 12, 31, 23, 59, 3,
         "text \"Your tower is ready for the battle\", small icon \"icon_small\", large icon \"icon_big\", fires at 2026-01-01 23:59:00 local time"},
        {"new year's day after new year's eve", 31, 12, 1, 1, 8, 0, 2,
         "text \"You have to defend your dignity\", small icon \"icon_small\", large icon \"icon_big\", fires at 2025-01-02 08:00:00 local time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one store, and the load before this one left its own day and month
        // there.
        store().Erase(keys::DayN);
        store().Erase(keys::MonthN);
        if (c.day_before) store().WriteInt(keys::DayN, *c.day_before);
        if (c.month_before) store().WriteInt(keys::MonthN, *c.month_before);
        // Reminders of earlier cases stay in the schedule, so each case is measured against the
        // count it started with.
        const std::size_t before = service().scheduled().size();
        const int channel_lines = count_log(kChannelLine);
        // The hidden gift's placement draws first (y, x, scale), then the reminder's text.
        for (double v : {-150.0, 0.0, 1.0}) engine().random().queue(v);
        engine().random().queue(c.draw);
        set_today(2025, c.month, c.day, c.hour, c.minute);
        load_menu();
        EXPECT_EQ(key(keys::DayN), c.day);
        EXPECT_EQ(key(keys::MonthN), c.month);
        if (c.scheduled) {
            EXPECT_EQ(count_log(kChannelLine), channel_lines + 1);
            // The fire time differs in every case, so one match in the whole log is this case's
            // own line.
            EXPECT_EQ(count_log(std::string("notification scheduled on channel \"channel_id\": title \"Korvalin\", ") +
                                c.scheduled),
                      1);
            EXPECT_EQ(service().scheduled().size(), before + 1);
            // All four queued values were used: three for the gift and one for the text.
            EXPECT_EQ(engine().random().queued(), 0u);
        } else {
            EXPECT_EQ(count_log(kChannelLine), channel_lines);
            EXPECT_EQ(service().scheduled().size(), before);
            // With no reminder the text draw is left over, and it would be taken as the next
            // case's gift placement.
            engine().random().clear_queue();
        }
    }
}

// Notes what it was asked to show.
class ShownList final : public notify::Presenter {
public:
    // The service owns the presenter, so the list belongs to the test and must outlive the
    // presenter's last use.
    explicit ShownList(std::vector<std::string>& shown) : shown_(shown) {}
    bool show(const notify::Channel& channel, const notify::Notification& n) override {
        shown_.push_back(channel.id + ": " + n.text);
        return true;
    }

private:
    std::vector<std::string>& shown_;
};

// The stored 1 May makes 2 May a new day, so the reminder falls due on 3 May at 20:00: nothing is
// shown at 19:59, and one is shown at 20:00.
TEST_F(ReminderTest, TheScheduleSurvivesARestartAndADueReminderIsShownOnce) {
    store().WriteInt(keys::DayN, 1);
    store().WriteInt(keys::MonthN, 5);
    for (double v : {-150.0, 0.0, 1.0, 0.0}) engine().random().queue(v);
    set_today(2025, 5, 2, 20, 0);
    load_menu();
    ASSERT_EQ(service().scheduled().size(), 1u);

    relaunch();
    ASSERT_EQ(service().scheduled().size(), 1u);
    EXPECT_EQ(service().scheduled()[0].text, "Pick up your daily reward");
    std::vector<std::string> shown;
    service().set_presenter(std::make_unique<ShownList>(shown));
    set_today(2025, 5, 3, 19, 59);
    frames(90);
    EXPECT_TRUE(shown.empty());
    set_today(2025, 5, 3, 20, 0);
    frames(90);
    EXPECT_EQ(shown, std::vector<std::string>{"channel_id: Pick up your daily reward"});
    EXPECT_TRUE(service().scheduled().empty());
    // The shown reminder must be gone from the saved schedule as well, or a restart would bring it
    // back.
    relaunch();
    EXPECT_TRUE(service().scheduled().empty());
}

TEST_F(ReminderTest, AScheduleFileThatCannotBeReadIsMovedAsideAndTheGameGoesOn) {
    const auto file = save_dir() / "Notifications.json";
    // Three ways to be unreadable: JSON cut short, a channel of the wrong type, and well-formed
    // fields whose fire time is no date.
    for (const char* broken :
         {"{\"channels\": [", "{\"channels\": [], \"scheduled\": [{\"channel\": 3}]}",
          "{\"channels\": [], \"scheduled\": [{\"channel\": \"channel_id\", \"title\": \"\", \"text\": \"\", "
          "\"small_icon\": \"\", \"large_icon\": \"\", \"fire_time\": \"tomorrow\"}]}"}) {
        SCOPED_TRACE(broken);
        { std::ofstream(file) << broken; }
        relaunch();
        // The count is 1 on every pass because a relaunch starts with a new log.
        EXPECT_EQ(count_log("cannot be read"), 1) << "one warning for the broken file";
        EXPECT_TRUE(service().scheduled().empty());
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(save_dir()))
            if (entry.path().filename().string().rfind("Notifications.json.broken-", 0) == 0) {
                ++aside;
                // Removed so that the next pass counts only its own moved file.
                std::filesystem::remove(entry.path());
            }
        EXPECT_EQ(aside, 1);
        // The game goes on: the next reminder is kept in a fresh file.
        store().WriteInt(keys::DayN, 1);
        // Written on each pass, since loading the menu stores 2 January and a second load on that
        // date would schedule nothing.
        store().WriteInt(keys::MonthN, 1);
        set_today(2025, 1, 2);
        load_menu();
        EXPECT_EQ(service().scheduled().size(), 1u);
        relaunch();
        EXPECT_EQ(service().scheduled().size(), 1u);
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace korvalin::test
