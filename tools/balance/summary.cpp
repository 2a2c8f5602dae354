/*
 * Condenses a campaign's level results into bands of ten levels and words them for the console or
 * a log. describe() prints what summarise() counts, while all_in_band() goes back to the single
 * levels and accepts no unfinished campaign.
 */
#include "balance/summary.h"

#include <fmt/format.h>

#include <algorithm>

namespace korvalin::balance {

std::vector<BandSummary> summarise(const Campaign& c, const LevelTable& table) {
    std::vector<BandSummary> out;
    for (const LevelResult& r : c.levels) {
        // Integer division finds the band's first level: level 27 gives 26 / 10 * 10 + 1 = 21.
        // Only the last band is compared, so the results must come in level order or a band would
        // appear twice.
        const int first = (r.level - 1) / kBandSize * kBandSize + 1;
        // The shortest share starts at 1e9 so that the first win replaces it. A band without a win
        // keeps that value, which is why describe() prints times only when b.won is not zero.
        if (out.empty() || out.back().first != first) out.push_back({first, first + kBandSize - 1, 0, 0, 0, 0, 1e9, 0});
        BandSummary& b = out.back();
        ++b.played;
        if (!r.won) continue;
        ++b.won;
        b.in_band += in_band(r, table.zeit(r.level));
        b.stars += r.stars;
        const double share = r.seconds / table.zeit(r.level);
        b.shortest = std::min(b.shortest, share);
        b.longest = std::max(b.longest, share);
    }
    return out;
}

std::string describe(const Campaign& c, const LevelTable& table) {
    std::string s = fmt::format("{} seed {}: ", c.strategy, c.seed);
    if (c.finished()) s += fmt::format("won all {} levels", c.planned);
    else if (!c.levels.empty())
        s += fmt::format("stopped at level {} (lost {} times)", c.levels.back().level, c.levels.back().attempts);
    if (!c.levels.empty()) s += fmt::format(", tower value {} coins\n", c.levels.back().tower_value);
    for (const BandSummary& b : summarise(c, table)) {
        s += fmt::format("  levels {:2}-{:2}: won {:2}/{:2}, in band {:2}", b.first, b.last, b.won, b.played,
                         b.in_band);
        if (b.won)
            s += fmt::format(", {:.1f} stars on average, win time {:.2f}-{:.2f} of the three-star time",
                             double(b.stars) / b.won, b.shortest, b.longest);
        s += '\n';
    }
    return s;
}

bool all_in_band(const Campaign& c, const LevelTable& table) {
    if (!c.finished()) return false;
    return std::all_of(c.levels.begin(), c.levels.end(),
                       [&](const LevelResult& r) { return in_band(r, table.zeit(r.level)); });
}

}  // namespace korvalin::balance
