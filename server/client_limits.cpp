#include "server/client_limits.h"

#include <algorithm>

namespace korvalin::server {

TokenBucket::TokenBucket(double rate_per_second, double capacity, TimeMs now)
    : rate_(rate_per_second), capacity_(capacity), tokens_(capacity), last_(now) {}

void TokenBucket::refill(TimeMs now) {
    if (now > last_) {
        tokens_ = std::min(capacity_, tokens_ + rate_ * static_cast<double>(now - last_) / 1000.0);
        last_ = now;
    }
}

bool TokenBucket::take(double amount, TimeMs now) {
    refill(now);
    if (tokens_ < amount) return false;
    tokens_ -= amount;
    return true;
}

double TokenBucket::available(TimeMs now) {
    refill(now);
    return tokens_;
}

ClientLimits::ClientLimits(const ClientLimitsConfig& config, TimeMs now)
    : messages_(config.messages_per_second, config.message_burst, now),
      bytes_(config.bytes_per_second, config.byte_burst, now),
      rooms_(config.rooms_per_minute / 60.0, std::max(1.0, config.rooms_per_minute), now),
      tolerance_(config.throttle_tolerance) {}

LimitVerdict ClientLimits::throttled(TimeMs now) {
    // An episode ends after a second without throttling; a client that only
    // brushes against its budget now and then is never cut off.
    if (now - last_throttled_ >= 1000) throttled_in_episode_ = 0;
    last_throttled_ = now;
    ++throttled_in_episode_;
    return throttled_in_episode_ > tolerance_ ? LimitVerdict::Disconnect : LimitVerdict::Throttle;
}

LimitVerdict ClientLimits::admit_message(std::size_t bytes, TimeMs now) {
    // Check both budgets before taking from either, so a refused message costs nothing.
    if (messages_.available(now) < 1.0 || bytes_.available(now) < static_cast<double>(bytes)) return throttled(now);
    messages_.take(1.0, now);
    bytes_.take(static_cast<double>(bytes), now);
    return LimitVerdict::Accept;
}

LimitVerdict ClientLimits::admit_room_creation(TimeMs now) {
    if (rooms_.take(1.0, now)) return LimitVerdict::Accept;
    return throttled(now);
}

}  // namespace korvalin::server
