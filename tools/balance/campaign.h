#pragma once
// One simulated player's way through the levels: from a fresh save with the
// first-run grant, before each level he shops by his strategy, then plays the
// level with the autoplay (taps on the floors and the item bar). A lost
// level is tried again (the battle's draws differ) up to a number of times;
// a level still lost then ends his run.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "balance/strategy.h"

namespace korvalin::balance {

struct LevelResult {
    int level = 0;
    bool won = false;
    int stars = 0;
    double seconds = 0;       // game time of the last attempt
    double game_seconds = 0;  // game time of every attempt played
    int attempts = 0;
    int coins_before = 0;  // balance when the level started
    int coins_earned = 0;  // paid by the win
    int coins_spent = 0;   // in the shops right before this level
    int tower_value = 0;   // coins spent on the tower and items so far
};

struct CampaignOptions {
    std::filesystem::path assets;
    std::filesystem::path save_dir;  // a fresh folder is made inside it
    int first_level = 1;
    int last_level = 50;
    int attempts = 3;
    std::uint64_t seed = 1;
    // When set, each play of a level is recorded there as
    // STRATEGY-SEED-levelNN-K.krr (K: the attempt). A recorded level's draws
    // start from a seed of its own, so results differ from a run without.
    std::filesystem::path replay_dir;
    // Called after each level is played; true when it changed the level table
    // so that the level must be played again: the game is started afresh on
    // the same save and the level's outcome is taken back first.
    std::function<bool(const LevelResult&)> retune;
};

struct Campaign {
    std::string strategy;
    std::uint64_t seed = 0;
    int planned = 0;                  // levels in the range
    std::vector<LevelResult> levels;  // in order; ends at the first level not won
    bool finished() const { return static_cast<int>(levels.size()) == planned && levels.back().won; }
};

Campaign play_campaign(const Strategy& strategy, const CampaignOptions& options);

// Stars are given as the star clock has them: three within `Zeit`, two within
// another `Zeit` / 3.33, then one. A level is in band when it is won with two
// or three stars and not faster than this share of its three-star time.
inline constexpr double kTrivialShare = 0.6;
inline constexpr int kBandStars = 2;
bool in_band(const LevelResult& result, double zeit);

}  // namespace korvalin::balance
