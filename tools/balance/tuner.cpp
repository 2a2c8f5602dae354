#include "balance/tuner.h"

#include <algorithm>
#include <map>

namespace korvalin::balance {

namespace {
// Aim inside the band, a little below the three-star time.
constexpr double kTargetShare = 0.85;
constexpr double kLostHp = 0.75, kLostInterval = 1.1;
constexpr double kMaxChange = 2;
// The tuner settles only well inside the band, so that other seeds' battles,
// a little faster or slower, stay in it too.
constexpr double kSettleLow = 0.7, kSettleHigh = 1.15;
// Difficulty rises smoothly: a level starts its tuning with at least this
// share of the level before it's enemy hit points.
constexpr double kRise = 1.01;
}  // namespace

TuneStep tune_step(const LevelResult& r, double zeit) {
    if (!r.won) return {kLostHp, kLostInterval, false};
    if (in_band(r, zeit) && r.seconds >= kSettleLow * zeit && r.seconds <= kSettleHigh * zeit) return {};
    // The battle's length follows the enemy's hit points closely.
    const double want = kTargetShare * zeit / std::max(r.seconds, 1.0);
    return {std::clamp(want, 1 / kMaxChange, kMaxChange), 1, false};
}

Campaign tune(const Strategy& strategy, CampaignOptions options, LevelTable& table, int tries) {
    std::map<int, int> played;
    options.attempts = 1;
    options.retune = [&](const LevelResult& r) {
        const int plays = ++played[r.level];
        if (plays == 1 && r.level > 1) {
            const double before = table.strength(r.level - 1).hit_points * kRise,
                         now = table.strength(r.level).hit_points;
            if (now < before) {
                table.scale(r.level, before / now, 1);
                table.save();
                return true;
            }
        }
        if (plays >= tries) return false;
        const TuneStep step = tune_step(r, table.zeit(r.level));
        if (step.done) return false;
        table.scale(r.level, step.hp, step.interval);
        table.save();
        return true;
    };
    return play_campaign(strategy, options);
}

}  // namespace korvalin::balance
