// The level curve on a short sample: the first levels, played as the "wide"
// player spends his coins, are all won in band; and the tuner's rule moves a
// level toward the band from either side. The whole fifty levels for every
// strategy and several seeds run in bench/balance.
#include <gtest/gtest.h>

#include "balance/campaign.h"
#include "balance/level_table.h"
#include "balance/summary.h"
#include "balance/tuner.h"
#include "support/temp_folder.h"

namespace korvalin::balance {
namespace {

using test::TempFolder;

constexpr int kSampleLevels = 6;

TEST(CurveSample, TheFirstLevelsAreWonInBandByTheTowerTheirCoinsBuy) {
    TempFolder folder;
    CampaignOptions options;
    options.assets = KORVALIN_GAME_ASSETS;
    options.save_dir = folder.path();
    options.last_level = kSampleLevels;
    const LevelTable table(options.assets / "levels" / "levels.json");
    const Campaign c = play_campaign(*find_strategy("wide"), options);
    ASSERT_TRUE(c.finished()) << describe(c, table);
    int spent = 0, earned = 0;
    for (const LevelResult& r : c.levels) {
        SCOPED_TRACE("level " + std::to_string(r.level));
        EXPECT_TRUE(in_band(r, table.zeit(r.level))) << r.seconds << " s, " << r.stars << " stars";
        EXPECT_EQ(r.coins_earned, table.level_coins(r.level) * r.stars) << "a first win pays coins per star";
        spent += r.coins_spent;
        EXPECT_EQ(r.tower_value, spent);
        EXPECT_LE(spent, 100 + earned) << "nothing is bought on credit";
        earned += r.coins_earned;
    }
    EXPECT_GT(c.levels.back().tower_value, 0) << "the player has bought something by level " << kSampleLevels;
}

TEST(CurveSample, TheTunerMovesALevelTowardTheBand) {
    const double zeit = 30;
    auto won = [](double seconds, int stars) {
        LevelResult r;
        r.won = true;
        r.seconds = seconds;
        r.stars = stars;
        return r;
    };
    struct Case {
        const char* what;
        LevelResult result;
        bool done;
        double hp_low, hp_high, interval;
    };
    const Case cases[] = {
        {"in band: kept", won(25, 3), true, 1, 1, 1},
        {"two stars, well in band", won(33, 2), true, 1, 1, 1},
        {"near the band's edge: a little weaker", won(37, 2), false, 0.65, 0.75, 1},
        {"trivial: a stronger enemy", won(10, 3), false, 2.0, 2.6, 1},
        {"one star: a weaker enemy", won(60, 1), false, 0.4, 0.5, 1},
        {"lost: weaker and slower", LevelResult{}, false, 0.75, 0.75, 1.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TuneStep step = tune_step(c.result, zeit);
        EXPECT_EQ(step.done, c.done);
        EXPECT_GE(step.hp, c.hp_low);
        EXPECT_LE(step.hp, c.hp_high);
        EXPECT_DOUBLE_EQ(step.interval, c.interval);
    }
}

}  // namespace
}  // namespace korvalin::balance
