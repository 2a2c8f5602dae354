#pragma once
// The daily gift beside the main wallet display: shown once per new day (by
// day of month and month), opened for a random amount of coins. Registered
// under the game's name "time".
#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "progress/coins.h"

namespace korvalin {

class Time : public Component {
public:
    static constexpr std::string_view kTypeName = "time";
    static constexpr int kRewardMin = 25;  // included
    static constexpr int kRewardMaxExcluded = 125;

    int Days = 0, Month = 0;   // today
    int Day2 = 0, Month2 = 0;  // the day the gift was last opened
    ObjectRef Geschenk;        // the gift, hidden until due
    Ref<Animator> Anim;        // the gift's animator (trigger "1" opens it)
    int Coin = 0;
    int PlusCoins = 0;        // the last reward
    Ref<Text> CoinText;       // shows the reward
    Ref<Coins> CoinsScript;   // the main wallet display
    Ref<AudioSource> Open;    // the sound of opening
    Ref<AudioSource> StartA;  // paused when the gift is opened

    void Start() override;
    void GeschenkOpen();

private:
    bool opened_ = false;  // this visit's gift was opened: a second tap pays nothing
};

}  // namespace korvalin
