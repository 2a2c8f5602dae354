#pragma once
// Tunes the level table to a strategy's campaign: each level is played with
// the tower the coins earned up to it bought, and its enemy is made stronger
// or weaker until the win falls in the band (two or three stars, not faster
// than kTrivialShare of the three-star time). Only the enemy's hit points and
// fire change; the three-star times and the pay per star stay as set. A
// level's enemy starts its tuning no weaker than the level before it.
#include "balance/campaign.h"
#include "balance/level_table.h"

namespace korvalin::balance {

struct TuneStep {
    double hp = 1;        // factor on the enemy floors' hit points
    double interval = 1;  // factor on the gunners' intervals
    bool done = true;     // the result is in band (or the tries are used up)
};

// The next change for a level played with `result` (a pure rule, tested).
TuneStep tune_step(const LevelResult& result, double zeit);

// Plays `strategy` through the levels, tuning each level in `table` (saved to
// its file after each change) before moving on. At most `tries` plays per level.
Campaign tune(const Strategy& strategy, CampaignOptions options, LevelTable& table, int tries);

}  // namespace korvalin::balance
