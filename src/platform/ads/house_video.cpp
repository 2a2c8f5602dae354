/*
 * Runs a promotional screen's countdown and reports how it ended to the ad service.
 * HouseVideoScreen makes the screen from its template and hands it a length; from then on
 * HouseVideo counts by itself each frame. Countdown, skip, failure and destruction all meet in
 * end(), where a flag lets the first result through and drops later ones.
 */
#include "platform/ads/house_video.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace korvalin {

void HouseVideo::Update() {
    if (ended_) return;
    Elapsed += time().real_delta;
    show_progress();
    // The sum of many float frame times can land just short of the length; the tolerance keeps
    // that from costing another frame.
    if (Elapsed + kTimeEpsilon >= Seconds) Finish();
}

void HouseVideo::show_progress() {
    const float left = std::max(0.0f, Seconds - Elapsed);
    // Rounded up, so 4.2 seconds left reads 5, and 0 appears only once no time is left.
    if (Countdown) Countdown->text = fmt::format("Reward in {}", static_cast<int>(std::ceil(left)));
    if (GameObject* bar = Bar.get()) {
        const float done = Seconds > 0 ? std::clamp(Elapsed / Seconds, 0.0f, 1.0f) : 1.0f;
        bar->local().scale.x = done;
    }
}

void HouseVideo::OnDestroy() { end(ads::ShowResult::Failed); }
void HouseVideo::Skip() { end(ads::ShowResult::Skipped); }
void HouseVideo::Finish() { end(ads::ShowResult::Finished); }
void HouseVideo::Fail() { end(ads::ShowResult::Failed); }

void HouseVideo::end(ads::ShowResult result) {
    if (ended_) return;
    // Set before the service is told: End() closes the screen, which calls Fail() on this same
    // video, and that call must find it already ended.
    ended_ = true;
    ads::ad_service(engine().services()).End(result);
}

bool HouseVideoScreen::open(const std::string& placement, double seconds) {
    // A screen still open goes first, since shown_ can follow only one.
    close();
    std::shared_ptr<const ObjectBlueprint> blueprint;
    try {
        blueprint = engine_.assets().template_blueprint(std::string(kTemplate));
    } catch (const std::exception& e) {
        engine_.log().warning(fmt::format("the house video for {} cannot be loaded: {}", placement, e.what()));
        return false;
    }
    if (!blueprint) return false;
    GameObject& shown = engine_.instantiate(*blueprint, Vec3{0, 0, 0}, 0);
    if (auto* video = shown.get<HouseVideo>()) {
        video->Seconds = static_cast<float>(seconds);
        video->Elapsed = 0;
    }
    shown_ = shown.ref();
    return true;
}

void HouseVideoScreen::close() {
    GameObject* shown = shown_.get();
    if (shown && !shown->destroy_pending()) {
        // Closed by the service: the video has ended, its own end reports nothing more.
        if (auto* video = shown->get<HouseVideo>()) video->Fail();
        engine_.world().destroy(*shown);
    }
    shown_ = ObjectRef{};
}

void register_ads_types(TypeRegistry& types) {
    types.add<HouseVideo>()
        .field("Seconds", &HouseVideo::Seconds)
        .field("Elapsed", &HouseVideo::Elapsed)
        .field("Countdown", &HouseVideo::Countdown)
        .field("Bar", &HouseVideo::Bar)
        .op("Skip", &HouseVideo::Skip)
        .op("Finish", &HouseVideo::Finish)
        .op("Fail", &HouseVideo::Fail);
}

}  // namespace korvalin
