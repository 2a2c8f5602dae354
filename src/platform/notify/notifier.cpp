/*
 * Polls the installed notifier with the local clock's time, paced by the game's real time.
 */
#include "platform/notify/notifier.h"

namespace korvalin::notify {

void NotifierService::tick(const GameTime& time) {
    if (time.real + kTimeEpsilon < next_check_) return;
    // Counted from this tick, not from the missed deadline, so a long stall causes one poll.
    next_check_ = time.real + 1.0;
    notifier_->poll(clock_.now());
}

void install_notifier(Services& services, std::unique_ptr<Notifier> notifier) {
    services.game.add(std::make_unique<NotifierService>(std::move(notifier), services.clock));
}

Notifier* notifier(Services& services) {
    auto* service = services.game.find<NotifierService>();
    return service ? &service->notifier() : nullptr;
}

}  // namespace korvalin::notify
