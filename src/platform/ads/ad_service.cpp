/*
 * Runs rewarded-style video placements on timers: each one loads, becomes ready, is shown, and
 * loads again. Advance counts the loading down and reports readiness, Show opens a ready placement
 * on the screen, and End closes it and reports the result. One video shows at a time, and showing_
 * holds its placement. Listeners hear each of these steps through tell, which tolerates changes to
 * the listener list.
 */
#include "platform/ads/ad_service.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"

namespace korvalin::ads {

std::string_view to_string(ShowResult result) {
    switch (result) {
        case ShowResult::Failed: return "failed";
        case ShowResult::Skipped: return "skipped";
        case ShowResult::Finished: return "finished";
    }
    return "?";
}

void AdService::AddListener(AdListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void AdService::RemoveListener(AdListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// A listener may remove itself (or another) while it is told: iterate a copy
// and skip those that are gone.
template <class Fn>
void AdService::tell(Fn&& fn) {
    const auto snapshot = listeners_;
    for (AdListener* l : snapshot)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) fn(*l);
}

void AdService::Initialize(const std::string& game_id, bool test_mode) {
    game_id_ = game_id;
    test_mode_ = test_mode;
    if (initialized_) return;  // a second scene visit keeps what has loaded
    initialized_ = true;
    for (const auto id : kPlacements) placement(std::string(id));
}

// An unknown placement is added on the spot, not ready and with the full loading time ahead of it.
AdService::Placement& AdService::placement(const std::string& id) {
    for (auto& p : placements_)
        if (p.id == id) return p;
    placements_.push_back({id, load_seconds_, false});
    return placements_.back();
}

bool AdService::IsReady(const std::string& id) {
    if (!initialized_ || showing_) return false;
    // A placement the service did not know starts loading when first asked for.
    return placement(id).ready;
}

void AdService::Show(const std::string& id) {
    if (showing_) {
        tell([&](AdListener& l) { l.OnAdsDidError("a video is already showing"); });
        return;
    }
    // The lookup also registers an unknown placement, so even a refused request lets it start
    // loading.
    Placement& p = placement(id);
    if (!initialized_ || !p.ready) {
        tell([&](AdListener& l) { l.OnAdsDidError(fmt::format("placement {} is not ready", id)); });
        return;
    }
    p.ready = false;
    p.loading_left = load_seconds_;  // the next video loads after this one
    showing_ = id;
    if (!screen_ || !screen_->open(id, video_seconds_)) {
        log_.warning(fmt::format("the video of placement {} cannot be shown", id));
        // showing_ is already set, which End needs in order to report. Listeners then hear a
        // failed finish without a start.
        End(ShowResult::Failed);
        return;
    }
    tell([&](AdListener& l) { l.OnAdsDidStart(id); });
}

void AdService::End(ShowResult result) {
    if (!showing_) return;
    // The name is copied and showing_ cleared before anyone is told, so a listener can ask for
    // another video from within OnAdsDidFinish. A second End finds nothing showing and does
    // nothing.
    const std::string id = *showing_;
    showing_.reset();
    if (screen_) screen_->close();
    tell([&](AdListener& l) { l.OnAdsDidFinish(id, result); });
}

void AdService::Advance(double real_seconds) {
    if (!initialized_) return;
    for (auto& p : placements_) {
        // The placement on screen does not load meanwhile; its countdown begins once the video has
        // ended.
        if (p.ready || (showing_ && *showing_ == p.id)) continue;
        p.loading_left -= real_seconds;
        if (p.loading_left <= 0) {
            p.ready = true;
            const std::string id = p.id;
            tell([&](AdListener& l) { l.OnAdsReady(id); });
        }
    }
}

// Skips the rest of the loading time. Listeners are told only if the placement was not ready
// before.
void AdService::MakeReady(const std::string& id) {
    Placement& p = placement(id);
    p.loading_left = 0;
    if (!p.ready) {
        p.ready = true;
        tell([&](AdListener& l) { l.OnAdsReady(id); });
    }
}

// The service is made on first request and kept with the game's services, so later callers share
// its placements and listeners.
AdService& ad_service(Services& services) {
    if (auto* found = services.game.find<AdService>()) return *found;
    return services.game.add(std::make_unique<AdService>(services.log));
}

}  // namespace korvalin::ads
