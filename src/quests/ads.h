#pragma once
// The rewarded-video button beside the main wallet display: a finished video
// pays 50 coins plus 50 for every ten levels won; after three finished videos
// in one visit the button goes away.
#include <string>

#include "platform/ads/ad_service.h"
#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "progress/coins.h"

namespace korvalin {

class Ads : public Component, public ads::AdListener {
public:
    static constexpr std::string_view kTypeName = "Ads";
    static constexpr int kVideosPerVisit = 3;
    static constexpr double kRemoveAfterSeconds = 1.75;
    static constexpr std::string_view kNotReady = "Rewarded video is not ready at the moment! Please try again later!";
    static constexpr std::string_view kFailed = "The ad did not finish due to an error.";

    std::string gameId;  // our identifier at the advertising service
    std::string myPlacementId = "rewardedVideo";
    bool testMode = false;
    int Wiederholungen = 0;  // videos finished in this visit
    int Coin = 0;
    float vol = 1;           // the master volume to restore ("Volume")
    int Level = 0;           // highest level won, read at scene start
    Ref<Animator> Anim;      // the reward pop-up (trigger "1")
    Ref<Text> CoinText;      // its label
    Ref<AudioSource> Audio;  // the reward sound
    Ref<Coins> CoinsScript;  // the main wallet display

    void Start() override;
    void OnDestroy() override;
    void ShowRewardedVideo();

    // The advertising service's reports.
    void OnAdsDidFinish(const std::string& placement, ads::ShowResult result) override;

    static int reward_for(int levels_won);

private:
    bool listening_ = false;
    bool playing_ = false;  // a video this button asked for is showing
    Routine RemoveButton();
};

}  // namespace korvalin
