// The daily gift beside the wallet (shown once per new day, its reward draw,
// opened once) and the hidden gift's placement with its second draw.
#include <optional>

#include "platform/media/animator.h"
#include "quests/daily_gift.h"
#include "quests/geschenk_quest.h"
#include "quests/menu_fixture.h"

namespace korvalin::test {
namespace {

// Plays the daily gift and the hidden gift through the real menu scene. A test first writes the
// stored day and month, then sets the clock and loads the menu, whose first frame decides whether
// the daily gift shows and places the hidden one. Random values are queued in the order the code
// will draw them, so the moment of queueing matters: before the load for the placement, after it
// for the reward. Results are read back from the save store, the scene's texts and objects, and
// the log.
class DailyGiftTest : public MenuFixture {
protected:
    void open_menu_on(int year, int month, int day) {
        set_today(year, month, day);
        load_menu();
    }
    bool gift_shown() { return shown("Canvas/DailyGift/Gift"); }
};

struct GiftDay {
    const char* what;
    // An empty value means the key is absent from the store, as on a first start.
    std::optional<int> day_before, month_before;
    int year, month, day;
    bool shown;
};

TEST_F(DailyGiftTest, TheGiftComesOncePerNewDayAcrossMonthsAndYears) {
    const GiftDay cases[] = {
        {"first start", {}, {}, 2025, 3, 15, false},
        {"the next day", 15, 3, 2025, 3, 16, true},
        {"the same day again", 16, 3, 2025, 3, 16, false},
        {"an earlier day of a later month", 28, 2, 2025, 3, 2, true},
        {"the first of the next month", 31, 1, 2025, 2, 1, true},
        {"new year's day after the last day of the year", 31, 12, 2026, 1, 1, true},
        {"a January day before the December day", 20, 12, 2026, 1, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The store outlives each case, and a menu load can write these keys itself, so the day
        // and month of the previous case must go first.
        store().Erase(keys::Day);
        store().Erase(keys::Month);
        if (c.day_before) store().WriteInt(keys::Day, *c.day_before);
        if (c.month_before) store().WriteInt(keys::Month, *c.month_before);
        open_menu_on(c.year, c.month, c.day);
        EXPECT_EQ(gift_shown(), c.shown);
        // Unopened, the stored day stays; the first start seeds today.
        EXPECT_EQ(key(keys::Day), c.day_before.value_or(c.day));
        EXPECT_EQ(key(keys::Month), c.month_before.value_or(c.month));
    }
}

TEST_F(DailyGiftTest, OpeningPaysTheDrawOnceAndRecordsToday) {
    store().WriteInt(keys::Day, 30);
    store().WriteInt(keys::Month, 4);
    store().WriteInt(keys::Coin, 500);
    open_menu_on(2025, 5, 1);
    ASSERT_TRUE(gift_shown());
    // Queued only after the menu has loaded, because placing the hidden gift draws random numbers
    // too and would use this value up.
    engine().random().queue(124);  // the largest reward the draw can give
    press("Canvas/DailyGift/Gift");
    EXPECT_FALSE(engine().random().take_error());
    // 500 + 124 = 624.
    EXPECT_EQ(key(keys::Coin), 624);
    EXPECT_EQ(text("Canvas/DailyGift/Gift/Reward"), "124");
    EXPECT_EQ(text("Canvas/Wallet/CoinText"), "624");
    EXPECT_EQ(key(keys::Day), 1);
    EXPECT_EQ(key(keys::Month), 5);
    // A second tap before the gift has gone pays nothing.
    component<Button>("Canvas/DailyGift/Gift").Press();
    // The second tap calls the button directly, since press() would demand that the gift is still
    // shown. The balance stays at 624.
    EXPECT_EQ(key(keys::Coin), 624);
    EXPECT_EQ(engine().random().queued(), 0u);
    run_for(2);
    EXPECT_EQ(component<Animator>("Canvas/DailyGift/Gift").state, "Gone");
    // And the next visit the same day shows none.
    load_menu();
    EXPECT_FALSE(gift_shown());
}

TEST_F(DailyGiftTest, TheRewardIsDrawnFrom25UpTo124) {
    store().WriteInt(keys::Day, 1);
    store().WriteInt(keys::Month, 1);
    open_menu_on(2025, 1, 2);
    // Tracing starts after the load, which keeps the placement draws out of the log.
    engine().random().set_trace(&log());
    press("Canvas/DailyGift/Gift");
    // The upper bound is excluded, so 124 is the largest reward. Nothing is queued here, so the
    // value comes from the generator and only its range can be checked.
    EXPECT_EQ(count_log("random int [25, 125)"), 1);
    const int reward = component<Time>("Canvas/DailyGift").PlusCoins;
    EXPECT_GE(reward, 25);
    EXPECT_LE(reward, 124);
}

struct Placement {
    const char* what;
    std::vector<double> draws;  // y, x, then (second draw) y, x, then the scale
    float x, y, scale;
};

TEST_F(DailyGiftTest, AHiddenGiftLandsOutsideTheKeptOutBandWithOneSecondDraw) {
    // A first x from -254 to -131 is rejected, while -255 and -130 are kept. In the third case y
    // -150 and x -254 are thrown away together, and the second pair, y -170 and x 149, becomes the
    // position. The scale is drawn once, after the position is settled.
    const Placement cases[] = {
        {"left of the band", {-180, -255, 0.66}, -255, -180, 0.66f},
        {"right of the band", {-131, -130, 1.0}, -130, -131, 1.0f},
        {"the band's left end", {-150, -254, -170, 149, 0.8}, 149, -170, 0.8f},
        {"the band's right end", {-140, -131, -131, -130, 0.7}, -130, -131, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (double v : c.draws) engine().random().queue(v);
        open_menu_on(2025, 3, 15);
        // An empty queue shows that the code made at least as many draws as the case lists: three
        // without a second draw, five with one.
        EXPECT_EQ(engine().random().queued(), 0u);
        EXPECT_FALSE(engine().random().take_error());
        GameObject* gift = component<GeschenkQuest>("Canvas/HiddenGifts").Placed.get();
        ASSERT_NE(gift, nullptr);
        EXPECT_EQ(gift->parent(), &find("Canvas/HiddenGifts"));
        EXPECT_FLOAT_EQ(gift->local().position.x, c.x);
        EXPECT_FLOAT_EQ(gift->local().position.y, c.y);
        EXPECT_FLOAT_EQ(gift->local().position.z, 1);
        EXPECT_FLOAT_EQ(gift->local().scale.x, c.scale);
        EXPECT_FLOAT_EQ(gift->local().scale.y, c.scale);
    }
}

TEST_F(DailyGiftTest, TheSecondPlacementDrawTakesItsOwnBounds) {
    engine().random().set_trace(&log());
    // y -150 and x -200 put the first placement inside the band and force the second draw. The
    // remaining values are left to the generator.
    engine().random().queue(-150);
    engine().random().queue(-200);
    open_menu_on(2025, 3, 15);
    // Both draws take y from the same range, hence two lines. The second x starts at -130, just
    // right of the band, so it cannot land inside and no third draw is needed.
    EXPECT_EQ(count_log("random int [-180, -130)"), 2);
    EXPECT_EQ(count_log("random int [-350, 170)"), 1);
    EXPECT_EQ(count_log("random int [-130, 150)"), 1);
    EXPECT_EQ(count_log("random real [0.66, 1]"), 1);
}

}  // namespace
}  // namespace korvalin::test
