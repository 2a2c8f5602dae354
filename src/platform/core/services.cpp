/*
 * Gives the game its random draws, its clock and its per-frame services, with scripted input
 * taking precedence over the real source. A draw uses up a queued value before it turns to the
 * generator, and a value that does not fit is replaced by the lower bound and reported through
 * take_error(). The clock follows the device until it is set, then advances with the engine's real
 * time.
 */
#include "platform/core/services.h"

#include <fmt/format.h>

#include <cfloat>
#include <cmath>
#include <ctime>

namespace korvalin {

int Random::range(int min_inclusive, int max_exclusive) {
    int result;
    if (!queued_.empty()) {
        const double v = queued_.front();
        queued_.pop_front();
        // Compared as doubles first: a value far outside int's range must not be cast.
        const double hi = max_exclusive <= min_inclusive ? static_cast<double>(min_inclusive) + 1
                                                         : static_cast<double>(max_exclusive);
        // NaN fails the floor comparison and so never fits. For range(0, 3) a queued 2 passes,
        // while 3 or 1.5 gives 0 and an error; for the empty range(5, 5) only 5 fits.
        const bool fits = v == std::floor(v) && v >= static_cast<double>(min_inclusive) && v < hi;
        result = fits ? static_cast<int>(v) : min_inclusive;
        if (!fits) {
            error_ = fmt::format(
                "queued random value {} is outside the draw's bounds: integer from {} up to but not including {}", v,
                min_inclusive, max_exclusive);
            result = min_inclusive;
        }
    } else if (max_exclusive <= min_inclusive) {
        result = min_inclusive;  // an empty range yields its lower bound
    } else {
        // The distribution includes both its bounds, hence the minus one; it cannot overflow here,
        // as max_exclusive is above min_inclusive.
        result = std::uniform_int_distribution<int>(min_inclusive, max_exclusive - 1)(engine_);
    }
    if (trace_) trace_->debug(fmt::format("random int [{}, {}) -> {}", min_inclusive, max_exclusive, result));
    return result;
}

float Random::range(float min_inclusive, float max_inclusive) {
    float result;
    if (!queued_.empty()) {
        const double v = queued_.front();
        queued_.pop_front();
        // Sorted, so that a queued value between reversed bounds still fits.
        const float lo = std::min(min_inclusive, max_inclusive), hi = std::max(min_inclusive, max_inclusive);
        // Compared as the float the draw returns (a queued 0.1 fits a bound of 0.1f); a
        // value beyond float's range is cast to nothing.
        const bool representable = std::abs(v) <= static_cast<double>(FLT_MAX);
        result = representable ? static_cast<float>(v) : lo;
        const bool fits = representable && result >= lo && result <= hi;
        if (!fits) {
            error_ = fmt::format("queued random value {} is outside the draw's bounds: real from {} to {} inclusive", v,
                                 min_inclusive, max_inclusive);
            result = lo;
        }
    } else if (max_inclusive <= min_inclusive) {
        result = min_inclusive;
    } else {
        // The upper bound is included: draw from [min, next float above max).
        result = std::uniform_real_distribution<float>(min_inclusive, std::nextafter(max_inclusive, INFINITY))(engine_);
        // Rounding can make the distribution return its upper end, which lies just above the
        // bound.
        result = std::min(result, max_inclusive);
    }
    if (trace_) trace_->debug(fmt::format("random real [{}, {}] -> {}", min_inclusive, max_inclusive, result));
    return result;
}

std::optional<std::string> Random::take_error() {
    auto e = std::move(error_);
    // A moved-from optional still holds a value, so without the reset the next call would report
    // an error again.
    error_.reset();
    return e;
}

namespace {
// Reads the fields as UTC, so that no daylight saving shift enters the arithmetic; gmtime_r is the
// matching way back. March 2024 becomes tm_year 124 and tm_mon 2.
std::int64_t to_epoch(const LocalDateTime& m) {
    std::tm tm{};
    tm.tm_year = m.year - 1900;
    tm.tm_mon = m.month - 1;
    tm.tm_mday = m.day;
    tm.tm_hour = m.hour;
    tm.tm_min = m.minute;
    tm.tm_sec = m.second;
    return static_cast<std::int64_t>(timegm(&tm));
}

LocalDateTime from_tm(const std::tm& tm) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
}  // namespace

LocalDateTime plus_seconds(const LocalDateTime& moment, std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(to_epoch(moment) + seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return from_tm(tm);
}

// Both fields are set together: now() tests only set_epoch_ and then reads set_at_ as well.
void LocalClock::set(const LocalDateTime& moment) {
    set_epoch_ = to_epoch(moment);
    set_at_ = time_.real;
}

LocalDateTime LocalClock::now() const {
    std::tm tm{};
    if (set_epoch_) {
        // The cast drops the fraction: set at real time 10.0 and read at 75.9, the clock has moved
        // 65 seconds.
        const auto t = static_cast<std::time_t>(*set_epoch_ + static_cast<std::int64_t>(time_.real - *set_at_));
        gmtime_r(&t, &tm);
    } else {
        const std::time_t t = std::time(nullptr);
        localtime_r(&t, &tm);
    }
    return from_tm(tm);
}

void ServiceRegistry::tick(const GameTime& time) {
    // By index: a service may add another while it runs.
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].second->tick(time);
}

// Taken from the back one by one, so a service is destroyed while those added before it still
// exist.
void ServiceRegistry::clear() {
    while (!entries_.empty()) entries_.pop_back();
}

Services::Services(const GameTime& time) : clock(time), input(time) {}
Services::~Services() = default;

void AppServices::open_url(const std::string& url) {
    // Recorded even when no opener is installed.
    opened_.push_back(url);
    if (opener_) opener_(url);
}

}  // namespace korvalin
