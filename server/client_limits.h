#pragma once
// Per-client budgets: messages and bytes per second, rooms per minute.
// Over a budget a message is dropped (throttled); a client that keeps going
// past the tolerance is cut off.
#include "server/outbox.h"
#include "server/server_config.h"

namespace korvalin::server {

// Refills continuously at `rate` per second up to `capacity`.
class TokenBucket {
public:
    TokenBucket(double rate_per_second, double capacity, TimeMs now);
    bool take(double amount, TimeMs now);
    double available(TimeMs now);

private:
    void refill(TimeMs now);
    double rate_;
    double capacity_;
    double tokens_;
    TimeMs last_;
};

enum class LimitVerdict { Accept, Throttle, Disconnect };

class ClientLimits {
public:
    ClientLimits(const ClientLimitsConfig& config, TimeMs now);

    // For every message the client sends.
    LimitVerdict admit_message(std::size_t bytes, TimeMs now);
    // For every room the client asks to create; a refusal counts as throttled.
    LimitVerdict admit_room_creation(TimeMs now);

    int throttled_in_episode() const { return throttled_in_episode_; }

private:
    LimitVerdict throttled(TimeMs now);
    TokenBucket messages_;
    TokenBucket bytes_;
    TokenBucket rooms_;
    int tolerance_;
    int throttled_in_episode_ = 0;
    TimeMs last_throttled_ = 0;
};

}  // namespace korvalin::server
