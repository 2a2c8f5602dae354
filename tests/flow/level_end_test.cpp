// A level's end: stars by time, the saves of a first win and of replays,
// one payment per level end, the freeze after the end panel, and a loss
// that saves nothing.
#include <optional>

#include "flow/level_fixture.h"
#include "progress/keys.h"

namespace korvalin::test {
namespace {

constexpr float kZeit = 6;  // three stars within 6 s, two within 6 + 6 / 3.33 s

struct WinCase {
    const char* what;
    std::optional<int> level_before, stars_before;
    int star_total_before, coins_before;
    double win_after;  // seconds into the level
    int stars, star_total, coins;
    const char* label;
};

TEST_F(LevelEndTest, AWinSavesStarsLevelAndCoinsAndAReplayPaysHalf) {
    const WinCase cases[] = {
        {"first win, 2 stars", 3, {}, 9, 100, 6.5, 2, 11, 150, "50 $"},
        {"replay, 3 stars", 4, 2, 11, 150, 1.0, 3, 12, 187, "37 $"},
        {"replay, 1 star after 3", 4, 3, 12, 187, 8.0, 3, 12, 199, "12 $"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store().Erase(keys::Level);
        store().Erase(keys::Stars(4));
        if (c.level_before) store().WriteInt(keys::Level, *c.level_before);
        if (c.stars_before) store().WriteInt(keys::Stars(4), *c.stars_before);
        store().WriteInt(keys::Star, c.star_total_before);
        store().WriteInt(keys::Coin, c.coins_before);
        Level l = build(4, 25, kZeit);
        run_for(c.win_after);
        const int earned = l.win->SternInt;
        touch(l.win->object(), *l.enemy_top);

        EXPECT_TRUE(l.win_panel->active_self());
        EXPECT_EQ(store().ReadInt(keys::Level), 4);
        EXPECT_EQ(store().ReadInt(keys::Stars(4)), c.stars);
        EXPECT_EQ(store().ReadInt(keys::Star), c.star_total);
        EXPECT_EQ(store().ReadInt(keys::Coin), c.coins);
        EXPECT_EQ(l.coins->text, c.label);
        EXPECT_EQ(l.music->state, "paused");
        // The win panel shows as many stars as were earned this time.
        EXPECT_EQ(l.panel_stars[0]->active_self(), earned == 3);
        EXPECT_EQ(l.panel_stars[1]->active_self(), earned >= 2);
        EXPECT_TRUE(l.panel_stars[2]->active_self());
    }
}

TEST_F(LevelEndTest, TheStarClockTakesAStarAtEachDeadline) {
    struct Case {
        double at;
        int stars;
    };
    // Deadlines: 6 s and 6 + 6 / 3.33 = 7.8018 s.
    const Case cases[] = {{5.9, 3}, {6.1, 2}, {7.75, 2}, {7.85, 1}, {20, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        Level l = build(1, 10, kZeit);
        run_for(c.at);
        EXPECT_EQ(l.win->SternInt, c.stars);
        EXPECT_EQ(l.win->Ja, c.stars > 1);
        EXPECT_EQ(l.stars[2]->active_self(), c.stars == 3);
        EXPECT_EQ(l.stars[1]->active_self(), c.stars >= 2);
        EXPECT_TRUE(l.stars[0]->active_self());
    }
}

TEST_F(LevelEndTest, PausingDuringTheStarClockMovesTheDeadlinesBack) {
    Level l = build(1, 10, kZeit);
    run_for(3);
    l.pause->Pause();
    run_for(10);  // half a second still runs, then the game is frozen
    EXPECT_EQ(engine().time_scale(), 0.0f);
    l.pause->Resume();
    // 3.5 s of game time had passed; the 6 s deadline is 2.5 s of play away.
    run_for(2.4);
    EXPECT_EQ(l.win->SternInt, 3);
    run_for(0.2);
    EXPECT_EQ(l.win->SternInt, 2);
}

TEST_F(LevelEndTest, ALevelEndPaysOnceEvenIfTheTopPieceTouchesAgain) {
    store().WriteInt(keys::Coin, 100);
    Level l = build(2, 20, kZeit);
    touch(l.win->object(), *l.enemy_top);
    untouch(l.win->object(), *l.enemy_top);
    run_for(1);
    touch(l.win->object(), *l.enemy_top);  // bounced and landed again
    touch(l.win->object(), *l.player_top);
    EXPECT_EQ(store().ReadInt(keys::Coin), 160);
    EXPECT_EQ(store().ReadInt(keys::Star), 3);
    EXPECT_EQ(l.coins->text, "60 $");
}

TEST_F(LevelEndTest, ALostLevelSavesNothing) {
    store().WriteInt(keys::Coin, 70);
    Level l = build(3, 25, kZeit);
    run_for(2);
    touch(l.lose->object(), *l.player_top);
    EXPECT_TRUE(l.lose_panel->active_self());
    EXPECT_FALSE(l.win_panel->active_self());
    EXPECT_EQ(l.music->state, "paused");
    run_for(3);
    EXPECT_EQ(store().ReadInt(keys::Coin), 70);
    for (auto k : {std::string(keys::Level), std::string(keys::Star), keys::Stars(3)}) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(store().Exists(k));
    }
}

TEST_F(LevelEndTest, OnlyATopPieceEndsTheLevel) {
    Level l = build(1, 10, kZeit);
    GameObject& shot = make("Bullet");
    shot.set_tag("GBullet1");
    touch(l.win->object(), shot);
    touch(l.lose->object(), shot);
    EXPECT_FALSE(l.win_panel->active_self());
    EXPECT_FALSE(l.lose_panel->active_self());
    EXPECT_TRUE(l.music->isPlaying());
    // A sensor takes the battle music on any contact.
    EXPECT_EQ(l.win->Musik2.get(), l.music);
    EXPECT_FALSE(store().Exists(keys::Level));
}

TEST_F(LevelEndTest, TheGameFreezesTwoAndAHalfSecondsAfterTheEndExceptOnTheLastLevel) {
    for (bool last : {false, true}) {
        SCOPED_TRACE(last ? "last level" : "any other level");
        engine().set_time_scale(1);
        Level l = build(last ? 50 : 7, 10, kZeit, last);
        touch(l.win->object(), *l.enemy_top);
        run_for(2.45);
        EXPECT_EQ(engine().time_scale(), 1.0f);
        run_for(0.1);
        EXPECT_EQ(engine().time_scale(), last ? 1.0f : 0.0f);
    }
}

TEST_F(LevelEndTest, NextLevelUnfreezesAndLoadsTheFollowingLevel) {
    Level l = build(0, 10, kZeit);  // the fixture data has a "Level1"
    touch(l.win->object(), *l.enemy_top);
    run_for(3);
    ASSERT_EQ(engine().time_scale(), 0.0f);
    l.win->NextLevel();
    EXPECT_EQ(engine().time_scale(), 1.0f);
    frames(1);
    EXPECT_EQ(engine().scenes().active_name(), "Level1");
}

TEST_F(LevelEndTest, NextLevelBeforeTheFreezeKeepsTheNextLevelRunning) {
    Level l = build(0, 10, kZeit);
    touch(l.win->object(), *l.enemy_top);
    run_for(2.5 - 1.0 / 60);  // the freeze is due in the next frame
    l.win->NextLevel();
    frames(2);
    EXPECT_EQ(engine().scenes().active_name(), "Level1");
    EXPECT_EQ(engine().time_scale(), 1.0f);
}

}  // namespace
}  // namespace korvalin::test
