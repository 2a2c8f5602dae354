#pragma once
// Our own rewarded video: a promotional screen drawn by the game from the
// template "HouseVideo", with a countdown and a skip control. The screen
// counts down in real time and tells the ad service how it ended; if it goes
// away before that (the scene changes under it) the video counts as failed.
#include <string>

#include "platform/ads/ad_service.h"
#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

class Engine;
class TypeRegistry;

class HouseVideo : public Component {
public:
    static constexpr std::string_view kTypeName = "HouseVideo";

    float Seconds = 6;    // length of the video
    float Elapsed = 0;    // real seconds shown so far
    Ref<Text> Countdown;  // "Reward in 5"
    ObjectRef Bar;        // a progress bar, scaled along x from 0 to 1

    void Update() override;
    void OnDestroy() override;
    void Skip();    // the skip control: ends the video without a reward
    void Finish();  // the countdown ran out (also callable by tests)
    void Fail();    // the video broke off

private:
    bool ended_ = false;
    void end(ads::ShowResult result);
    void show_progress();
};

// Opens the house video as a root object of the current scene and closes it.
class HouseVideoScreen : public ads::VideoScreen {
public:
    static constexpr std::string_view kTemplate = "HouseVideo";
    explicit HouseVideoScreen(Engine& engine) : engine_(engine) {}
    bool open(const std::string& placement, double seconds) override;
    void close() override;

private:
    Engine& engine_;
    ObjectRef shown_;
};

void register_ads_types(TypeRegistry& types);

}  // namespace korvalin
