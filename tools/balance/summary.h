#pragma once
// The balance run's text: one line per level band for each campaign.
#include <string>
#include <vector>

#include "balance/campaign.h"
#include "balance/level_table.h"

namespace korvalin::balance {

inline constexpr int kBandSize = 10;  // levels per band of the summary

struct BandSummary {
    int first = 0, last = 0;
    int played = 0, won = 0, in_band = 0;
    int stars = 0;                     // over the won levels
    double shortest = 0, longest = 0;  // win time as a share of the three-star time
};

std::vector<BandSummary> summarise(const Campaign& campaign, const LevelTable& table);
std::string describe(const Campaign& campaign, const LevelTable& table);
// Every level of the campaign's range won and in band.
bool all_in_band(const Campaign& campaign, const LevelTable& table);

}  // namespace korvalin::balance
