#pragma once
// The level table (levels/levels.json) as the balance run reads and tunes
// it: per level the three-star time, the pay per star and the enemy's
// strength.
#include <nlohmann/json.hpp>

#include <filesystem>

namespace korvalin::balance {

struct EnemyStrength {
    double hit_points = 0;   // all floors together
    double shots_per_s = 0;  // all gunners together
};

class LevelTable {
public:
    explicit LevelTable(std::filesystem::path file);  // throws std::runtime_error on a file it cannot read

    int count() const;
    double zeit(int level) const;
    int level_coins(int level) const;
    EnemyStrength strength(int level) const;

    // Tuning: every enemy floor's hit points times `hp`, every gunner's
    // interval times `interval` (kept to one decimal / two decimals).
    void scale(int level, double hp, double interval);
    void save() const;

private:
    std::filesystem::path file_;
    nlohmann::ordered_json table_;  // ordered: a tuned file keeps its keys in place
    nlohmann::ordered_json& row(int level);
    const nlohmann::ordered_json& row(int level) const;
};

}  // namespace korvalin::balance
