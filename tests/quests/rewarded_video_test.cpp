// The rewarded-video button and the house video behind it: readiness after
// the load time, each way a video ends, the reward by levels won, the volume
// while it plays, and the button gone after the third finished video.
#include "platform/ads/house_video.h"
#include "platform/media/animator.h"
#include "quests/ads.h"
#include "quests/menu_fixture.h"

namespace korvalin::test {
namespace {

constexpr const char* kButton = "Canvas/RewardedVideo";

class RewardedVideoTest : public MenuFixture {
protected:
    ads::AdService& service() { return ads::ad_service(engine().services()); }
    float volume() { return engine().services().app.master_volume(); }

    void open_menu_with(std::optional<int> level, float stored_volume = 1) {
        if (level) store().WriteInt(keys::Level, *level);
        store().WriteFloat(keys::Volume, stored_volume);
        store().WriteInt(keys::Coin, 1000);
        set_today(2025, 8, 1);
        load_menu();
    }
    // Presses the button once the placement has loaded; true when a video opened.
    bool watch() {
        run_for(ads::AdService::kDefaultLoadSeconds);
        press(kButton);
        frames(1);
        return engine().world().find_any("HouseVideo") != nullptr;
    }
    HouseVideo& video() { return component<HouseVideo>("HouseVideo"); }
};

TEST_F(RewardedVideoTest, NotReadyUntilItsLoadTimeHasPassed) {
    open_menu_with({});
    press(kButton);
    EXPECT_EQ(count_log("Rewarded video is not ready at the moment! Please try again later!"), 1);
    EXPECT_FALSE(service().showing());
    EXPECT_FLOAT_EQ(volume(), 1);
    run_for(ads::AdService::kDefaultLoadSeconds - 0.1);
    EXPECT_FALSE(service().IsReady("rewardedVideo"));
    run_for(0.2);
    EXPECT_TRUE(service().IsReady("rewardedVideo"));
    press(kButton);
    EXPECT_TRUE(service().showing());
    EXPECT_EQ(count_log("not ready"), 1);
}

TEST_F(RewardedVideoTest, AFinishedVideoPaysByLevelsWonAndRestoresTheVolume) {
    struct Case {
        std::optional<int> level;
        int reward;
    };
    for (const Case c : {Case{{}, 50}, Case{9, 50}, Case{10, 100}, Case{19, 100}, Case{20, 150}, Case{49, 250}}) {
        SCOPED_TRACE(c.level.value_or(-1));
        store().Erase(keys::Level);
        open_menu_with(c.level, 0.3f);
        ASSERT_TRUE(watch());
        EXPECT_FLOAT_EQ(volume(), 0);
        EXPECT_EQ(key(keys::Coin), 1000);
        // The house video counts down by itself and finishes.
        EXPECT_EQ(text("HouseVideo/Countdown"), "Reward in 6");
        run_for(3);
        EXPECT_EQ(text("HouseVideo/Countdown"), "Reward in 3");
        run_for(3.05);
        EXPECT_FALSE(service().showing());
        EXPECT_FLOAT_EQ(volume(), 0.3f);
        EXPECT_EQ(key(keys::Coin), 1000 + c.reward);
        EXPECT_EQ(text("Canvas/RewardedVideo/RewardPopUp/Amount"), std::to_string(c.reward) + "$");
        EXPECT_EQ(text("Canvas/Wallet/CoinText"), std::to_string(1000 + c.reward));
        EXPECT_EQ(component<Ads>(kButton).Wiederholungen, 1);
        frames(1);
        EXPECT_EQ(engine().world().find_any("HouseVideo"), nullptr);
        EXPECT_EQ(component<Animator>("Canvas/RewardedVideo/RewardPopUp").state, "Shown");
    }
}

TEST_F(RewardedVideoTest, SkippedAndFailedVideosPayNothingAndRestoreTheVolume) {
    open_menu_with(30, 0.3f);
    ASSERT_TRUE(watch());
    press("HouseVideo/Skip");
    EXPECT_FLOAT_EQ(volume(), 0.3f);
    EXPECT_EQ(key(keys::Coin), 1000);
    EXPECT_EQ(component<Ads>(kButton).Wiederholungen, 0);

    ASSERT_TRUE(watch());
    video().Fail();
    EXPECT_FLOAT_EQ(volume(), 0.3f);
    EXPECT_EQ(count_log("The ad did not finish due to an error."), 1);

    // A scene change under a playing video ends it; the sound comes back.
    ASSERT_TRUE(watch());
    engine().scenes().load_now("Hauptmenue");
    frames(1);
    EXPECT_FALSE(service().showing());
    EXPECT_FLOAT_EQ(volume(), 0.3f);
    EXPECT_EQ(key(keys::Coin), 1000);
}

TEST_F(RewardedVideoTest, TheButtonGoesAfterTheThirdFinishedVideo) {
    open_menu_with(0);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(watch());
        video().Finish();
        EXPECT_EQ(key(keys::Coin), 1000 + 50 * n);
    }
    // A fourth cannot be started while the button is on its way out.
    service().MakeReady("rewardedVideo");
    press(kButton);
    EXPECT_FALSE(service().showing());
    run_for(1.7);
    EXPECT_NE(engine().world().find_any(kButton), nullptr);
    run_for(0.1);
    EXPECT_EQ(engine().world().find_any(kButton), nullptr);
    // The next visit shows it again and counts from 0.
    load_menu();
    EXPECT_EQ(component<Ads>(kButton).Wiederholungen, 0);
}

TEST_F(RewardedVideoTest, AListenerThatIsGoneHearsNothing) {
    open_menu_with(0);
    ASSERT_TRUE(watch());
    engine().world().destroy(find(kButton));
    frames(1);
    video().Finish();
    EXPECT_EQ(key(keys::Coin), 1000);
    EXPECT_FALSE(service().showing());
}

}  // namespace
}  // namespace korvalin::test
