#pragma once
// What the game asks of the device's local notifications: register a channel,
// schedule a notification on it. The engine's services hold one Notifier;
// the game installs the real one (notification_service.h), which keeps the
// schedule in the save folder and shows due notifications through a presenter.
#include <memory>
#include <string>

#include "platform/core/services.h"

namespace korvalin::notify {

struct Channel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // none 0, low 2, default 3, high 4
};

struct Notification {
    std::string channel;  // a channel's id
    std::string title;
    std::string text;
    std::string small_icon;
    std::string large_icon;
    LocalDateTime fire_time;  // local time
};

// Shows a due notification to the player. False when it could not be shown.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual bool show(const Channel& channel, const Notification& notification) = 0;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void register_channel(const Channel& channel) = 0;
    virtual void schedule(const Notification& notification) = 0;
    // Shows what is due at `now` (called about once a second).
    virtual void poll(const LocalDateTime& now) = 0;
    // Without a presenter nothing is shown and the schedule is kept.
    virtual void set_presenter(std::unique_ptr<Presenter> presenter) = 0;
};

// The installed notifier among the engine's services: it is asked about
// once a second of real time what is due.
class NotifierService : public GameService {
public:
    NotifierService(std::unique_ptr<Notifier> notifier, const LocalClock& clock)
        : notifier_(std::move(notifier)), clock_(clock) {}
    Notifier& notifier() { return *notifier_; }
    void tick(const GameTime& time) override;

private:
    std::unique_ptr<Notifier> notifier_;
    const LocalClock& clock_;
    double next_check_ = 0;
};

void install_notifier(Services& services, std::unique_ptr<Notifier> notifier);
// The installed notifier; null when the game installed none.
Notifier* notifier(Services& services);

}  // namespace korvalin::notify
