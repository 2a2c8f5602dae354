#pragma once
// The balance chart as SVG: per level the enemy's strength beside the
// simulated players' tower value, the win times inside the band with the
// stars, and the coins earned and spent.
#include <filesystem>
#include <string>
#include <vector>

#include "balance/campaign.h"
#include "balance/level_table.h"

namespace korvalin::balance {

std::string svg_report(const std::vector<Campaign>& campaigns, const LevelTable& table);

// Writes through a temporary file and a rename; throws std::runtime_error on failure.
void write_report(const std::filesystem::path& file, const std::string& svg);

}  // namespace korvalin::balance
