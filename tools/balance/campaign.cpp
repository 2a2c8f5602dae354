/*
 * Plays a range of levels in order with one shopping strategy and records how each went, stopping
 * after the first level that stays lost. For each level it shops, snapshots the progress keys and
 * plays until a win or the attempt limit; a retune callback may then ask for the level to be taken
 * back and replayed in a fresh Game. Progress passes between levels and Games through a save
 * directory named after strategy and seed, which is wiped before and after the run.
 */
#include "balance/campaign.h"

#include "battle/autoplay.h"
#include "game/game.h"
#include "platform/core/engine.h"
#include "progress/keys.h"
#include "replay/replay_file.h"
#include "replay/replay_runs.h"

namespace korvalin::balance {

namespace {
// Longer than any level should last: a level still running then is lost.
constexpr double kLevelLimit = 300;
constexpr int kFirstRunGrant = 100;

int coins(const SaveStore& store) { return store.Exists(keys::Coin) ? store.ReadInt(keys::Coin) : 0; }

// One play of a level, recorded when the options ask for replays.
LevelOutcome play(Engine& engine, int level, int attempt, const CampaignOptions& options, const std::string& strategy) {
    if (options.replay_dir.empty()) return play_level(engine, level, kLevelLimit);
    const replay::RecordedLevel played = replay::play_level_recorded(engine, level, kLevelLimit);
    char name[64];
    // Strategy "x" with seed 7, level 3, attempt 1 gives x-7-level03-1.krr. Attempts restart at 1
    // after a retune, so names repeat.
    std::snprintf(name, sizeof name, "-%llu-level%02d-%d.krr", static_cast<unsigned long long>(options.seed), level,
                  attempt);
    replay::write_replay_file(options.replay_dir / (strategy + name), played.replay);
    return played.outcome;
}
}  // namespace

// Wins with too few stars or finished too quickly fall outside; there is no upper time bound here.
bool in_band(const LevelResult& r, double zeit) {
    return r.won && r.stars >= kBandStars && r.seconds >= kTrivialShare * zeit;
}

namespace {
// The keys a level's outcome writes, to take a win back.
struct OutcomeKeys {
    int coin, level, star, stars;
    // Missing keys read as 0, and restore writes that 0 back.
    static int read(const SaveStore& s, std::string_view key) { return s.Exists(key) ? s.ReadInt(key) : 0; }
    OutcomeKeys(const SaveStore& s, int number)
        : coin(read(s, keys::Coin)),
          level(read(s, keys::Level)),
          star(read(s, keys::Star)),
          stars(read(s, keys::Stars(number))) {}
    void restore(SaveStore& s, int number) const {
        s.WriteInt(keys::Coin, coin);
        s.WriteInt(keys::Level, level);
        s.WriteInt(keys::Star, star);
        s.WriteInt(keys::Stars(number), stars);
    }
};
}  // namespace

Campaign play_campaign(const Strategy& strategy, const CampaignOptions& options) {
    // Both ends count, so levels 3 to 7 make 5, even if the run stops early.
    Campaign out{strategy.name, options.seed, options.last_level - options.first_level + 1, {}};
    const auto dir = options.save_dir / (strategy.name + "-" + std::to_string(options.seed));
    std::filesystem::remove_all(dir);
    auto start_game = [&] {
        auto game = std::make_unique<Game>(options.assets, dir, options.seed);
        game->engine().log().set_echo(false);
        return game;
    };
    {
        // This scope destroys the last Game before its save directory is removed.
        auto game = start_game();
        // What the main menu grants a new player.
        game->store().WriteInt(keys::Coin, kFirstRunGrant);
        game->store().WriteBool(keys::CoinsAnfang, true);
        // A campaign from a later level starts as if the ones before were won.
        if (options.first_level > 1) game->store().WriteInt(keys::Level, options.first_level - 1);
        int value = 0;
        for (int level = options.first_level; level <= options.last_level; ++level) {
            LevelResult r;
            r.level = level;
            r.coins_spent = go_shopping(game->engine(), game->store(), strategy);
            value += r.coins_spent;
            // Running total of all spending so far: 40, then 60, gives 100.
            r.tower_value = value;
            r.coins_before = coins(game->store());
            // Taken after shopping, so a replayed level keeps its purchases and does not shop
            // again.
            const OutcomeKeys before(game->store(), level);
            for (;;) {
                r.won = false;
                r.attempts = 0;
                while (r.attempts < options.attempts && !r.won) {
                    ++r.attempts;
                    const LevelOutcome o = play(game->engine(), level, r.attempts, options, strategy.name);
                    // A level cut off by the time limit has not ended and counts as lost.
                    r.won = o.ended && o.won;
                    r.stars = r.won ? o.stars : 0;
                    r.seconds = o.seconds;
                    // Adds up over all attempts and retunes, while seconds keeps only the last
                    // attempt.
                    r.game_seconds += o.seconds;
                }
                r.coins_earned = coins(game->store()) - r.coins_before;
                if (!options.retune || !options.retune(r)) break;
                // Must come before the reset, because the store belongs to the Game being
                // destroyed.
                before.restore(game->store(), level);
                game.reset();  // the new table is read by a new game
                game = start_game();
            }
            // A lost level is recorded too, before the loop stops.
            out.levels.push_back(r);
            if (!r.won) break;
        }
    }
    std::filesystem::remove_all(dir);
    return out;
}

}  // namespace korvalin::balance
