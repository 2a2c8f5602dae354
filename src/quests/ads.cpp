/*
 * Asks for a rewarded video and pays coins once it has finished. Start registers the component
 * with the advertising service, ShowRewardedVideo mutes the game and requests the video, and
 * OnAdsDidFinish restores the volume in every case but pays only for a finished one. playing_
 * covers the time between request and result, so OnDestroy knows when the sound is still muted.
 */
#include "quests/ads.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/stored_volume.h"

namespace korvalin {

// Integer division drops the remainder: 19 levels give 1 * 50 + 50 = 100, and a negative count
// pays like 0.
int Ads::reward_for(int levels_won) { return (std::max(0, levels_won) / 10) * 50 + 50; }

void Ads::Start() {
    SaveStore& s = store();
    read_into(s, keys::Coin, Coin);
    read_volume(s, log(), keys::Volume, vol);
    read_into(s, keys::Level, Level);
    auto& service = ads::ad_service(engine().services());
    service.AddListener(this);
    listening_ = true;
    service.Initialize(gameId, testMode);
}

void Ads::OnDestroy() {
    if (listening_) ads::ad_service(engine().services()).RemoveListener(this);
    listening_ = false;
    // Gone while its video plays (the scene changed): the sound comes back all the same.
    if (playing_) engine().services().app.set_master_volume(vol);
    playing_ = false;
}

void Ads::ShowRewardedVideo() {
    // The button is on its way out after the last video of the visit.
    if (Wiederholungen >= kVideosPerVisit) return;
    auto& service = ads::ad_service(engine().services());
    if (!service.IsReady(myPlacementId)) {
        log().debug(kNotReady);
        return;
    }
    // Set before Show, so a result reported during that call would still find the mute and the
    // flag to undo.
    engine().services().app.set_master_volume(0);
    playing_ = true;
    service.Show(myPlacementId);
}

void Ads::OnAdsDidFinish(const std::string& /*placement*/, ads::ShowResult result) {
    auto& app = engine().services().app;
    playing_ = false;
    switch (result) {
        case ads::ShowResult::Failed:
            app.set_master_volume(vol);
            log().warning(kFailed);
            return;
        case ads::ShowResult::Skipped: app.set_master_volume(vol); return;
        case ads::ShowResult::Finished: break;
    }
    ++Wiederholungen;
    app.set_master_volume(vol);
    if (Audio) Audio->Play();
    if (Anim) Anim->SetTrigger("1");
    const int reward = reward_for(Level);
    change_coins(store(), Coin, reward);
    if (CoinText) CoinText->text = fmt::format("{}$", reward);
    if (CoinsScript) CoinsScript->Check();
    // During the delay the button still exists; the count check in ShowRewardedVideo turns further
    // presses away.
    if (Wiederholungen >= kVideosPerVisit) start_routine(RemoveButton());
}

Routine Ads::RemoveButton() {
    co_await wait(kRemoveAfterSeconds);
    destroy(object());
}

}  // namespace korvalin
