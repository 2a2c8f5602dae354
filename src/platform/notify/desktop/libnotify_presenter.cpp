/*
 * Presents due notifications on a Linux desktop through libnotify. The library is started at the
 * first show, not at construction, so a run that never shows anything never touches the session
 * bus. The first failure, at start or while showing, sets a flag that makes later calls return
 * false at once.
 */
#include "platform/notify/desktop/libnotify_presenter.h"

#include <fmt/format.h>
#include <libnotify/notify.h>

#include <cstdlib>

#include "platform/core/log.h"

namespace korvalin::notify {

namespace {

// Maps the channel scale, where 3 is the default, onto three urgencies: 2 gives low, 3 normal and
// 4 critical.
NotifyUrgency urgency_of(int importance) {
    if (importance <= 2) return NOTIFY_URGENCY_LOW;
    if (importance == 3) return NOTIFY_URGENCY_NORMAL;
    return NOTIFY_URGENCY_CRITICAL;
}

class DesktopPresenter final : public Presenter {
public:
    DesktopPresenter(std::filesystem::path icons, Log& log) : icons_(std::move(icons)), log_(log) {}
    ~DesktopPresenter() override {
        // Balances notify_init, so it runs only if that succeeded.
        if (initialised_) notify_uninit();
    }
    DesktopPresenter(const DesktopPresenter&) = delete;
    DesktopPresenter& operator=(const DesktopPresenter&) = delete;

    bool show(const Channel& channel, const Notification& n) override {
        if (!ready()) return false;
        NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.text.c_str(),
                                                            icon(n.large_icon).c_str());
        notify_notification_set_urgency(shown, urgency_of(channel.importance));
        notify_notification_set_category(shown, channel.id.c_str());
        // GLib expects the error pointer to be null before the call.
        GError* error = nullptr;
        const bool ok = notify_notification_show(shown, &error);
        if (!ok) unavailable(error ? error->message : "no reason given");
        if (error) g_error_free(error);
        // Drops this code's own reference to the object; it does not close the notification on
        // screen.
        g_object_unref(G_OBJECT(shown));
        return ok;
    }

private:
    std::filesystem::path icons_;
    // Held by reference, so the log must outlive the presenter.
    Log& log_;
    bool initialised_ = false;
    bool unavailable_ = false;

    bool ready() {
        if (unavailable_) return false;
        if (initialised_) return true;
        // Without a session bus there is nobody to show it; libnotify would only fail slowly.
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!bus || !*bus) {
            unavailable("no desktop session bus");
            return false;
        }
        initialised_ = notify_init("Korvalin");
        if (!initialised_) unavailable("libnotify cannot start");
        return initialised_;
    }

    void unavailable(const std::string& why) {
        // The flag is tested before it is set, so only the first reason is logged.
        if (!unavailable_) log_.debug(fmt::format("notifications are not shown on this desktop: {}", why));
        unavailable_ = true;
    }

    std::string icon(const std::string& name) const {
        std::error_code ec;
        const auto file = icons_ / (name + ".svg");
        // The path is made absolute because the notification daemon has its own working directory.
        // Without a file the bare name is passed on as a themed icon name. The error_code overload
        // keeps a failed lookup from throwing.
        return std::filesystem::is_regular_file(file, ec) ? std::filesystem::absolute(file, ec).string() : name;
    }
};

}  // namespace

std::unique_ptr<Presenter> make_desktop_presenter(const std::filesystem::path& icons, Log& log) {
    return std::make_unique<DesktopPresenter>(icons, log);
}

}  // namespace korvalin::notify
