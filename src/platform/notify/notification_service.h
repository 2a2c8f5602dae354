#pragma once
// The notification layer: channels and a schedule of notifications, kept in
// the file "Notifications.json" in the save folder so a reminder survives a
// restart. A file that cannot be read is moved aside like a broken save and
// the schedule starts empty. Due notifications go to the presenter (the
// desktop's notification service in the windowed game) and leave the
// schedule. Every channel registered and every notification scheduled is
// written to the log, so tests and scripts can see what was asked.
#include <filesystem>
#include <vector>

#include "platform/notify/notifier.h"

namespace korvalin {
class Log;
}

namespace korvalin::notify {

class NotificationService final : public Notifier {
public:
    static constexpr std::string_view kFileName = "Notifications.json";

    // `folder` empty: nothing is kept on disk (tools that need no file).
    NotificationService(std::filesystem::path folder, Log& log);

    void register_channel(const Channel& channel) override;
    void schedule(const Notification& notification) override;
    void poll(const LocalDateTime& now) override;
    void set_presenter(std::unique_ptr<Presenter> presenter) override { presenter_ = std::move(presenter); }

    const std::vector<Channel>& channels() const { return channels_; }
    const std::vector<Notification>& scheduled() const { return scheduled_; }
    std::filesystem::path file() const;

private:
    std::filesystem::path folder_;
    Log& log_;
    std::unique_ptr<Presenter> presenter_;
    std::vector<Channel> channels_;
    std::vector<Notification> scheduled_;

    void load();
    void save();
    const Channel* channel(const std::string& id) const;
};

// "2025-03-17 09:00:00"
std::string format_local_time(const LocalDateTime& t);

}  // namespace korvalin::notify
