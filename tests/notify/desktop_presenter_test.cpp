// Without a session bus, or with one that nobody answers on, the desktop
// presenter shows nothing, says so once and never stops the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/notify/desktop/libnotify_presenter.h"
#include "platform/notify/notification_service.h"
#include "support/scratch_saves.h"

namespace korvalin::test {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable for the test. The old value is copied into a string first,
    // since setenv may invalidate the pointer getenv returned. Only the pointer to the name is
    // kept, so the name must outlive the object; a literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was absent before is removed again, not left behind as an empty string.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly in the middle of another test's
    // setting.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

const notify::Channel kChannel{"channel_id", "Default Channel", "Generic notifications", 3};
const notify::Notification kReminder{"channel_id", "Korvalin", "Pick up your daily reward",
                                     "icon_small", "icon_big", LocalDateTime{2025, 3, 17, 9, 0, 0}};

// Counts lines, not occurrences: a line holding the text twice adds one.
int lines_with(const Log& log, std::string_view part) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.find(part) != std::string::npos;
    return n;
}

TEST(DesktopPresenter, WithoutADaemonShowsNothingAndSaysSoOnce) {
    struct Case {
        const char* what;
        const char* bus;
    };
    for (const Case c :
         {Case{"no session bus", nullptr}, Case{"a bus nobody answers on", "unix:path=/nonexistent/korvalin-bus"}}) {
        SCOPED_TRACE(c.what);
        // The address is set before the presenter is created, so it cannot pick up the real
        // session's bus. Each case has its own log and presenter, which starts the count below
        // from zero.
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", c.bus);
        Log log;
        log.set_echo(false);
        auto presenter = notify::make_desktop_presenter("icons", log);
        EXPECT_FALSE(presenter->show(kChannel, kReminder));
        // The second call fails like the first but must not add another line to the log.
        EXPECT_FALSE(presenter->show(kChannel, kReminder));
        EXPECT_EQ(lines_with(log, "notifications are not shown on this desktop"), 1);
    }
}

TEST(NotificationSchedule, ANotificationOnAnUnknownChannelIsDroppedWithAWarning) {
    ScratchSaves saves{"korvalin-notify"};
    Log log;
    log.set_echo(false);
    notify::NotificationService service(saves.path(), log);
    service.schedule(kReminder);
    EXPECT_TRUE(service.scheduled().empty());
    EXPECT_EQ(lines_with(log, "notification channel \"channel_id\" is not registered"), 1);
    service.register_channel(kChannel);
    service.register_channel(kChannel);  // registering again replaces it
    service.schedule(kReminder);
    EXPECT_EQ(service.channels().size(), 1u);
    // One, not two: the notification dropped earlier was not held back until its channel appeared.
    EXPECT_EQ(service.scheduled().size(), 1u);
    // The log is not cleared in between, so this count spans both schedule calls, including the
    // dropped one.
    EXPECT_EQ(lines_with(log, "fires at 2025-03-17 09:00:00 local time"), 2);
}

}  // namespace
}  // namespace korvalin::test
