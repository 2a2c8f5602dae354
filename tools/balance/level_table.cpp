/*
 * Holds the level table as one JSON document in memory and looks a level's row up afresh for each
 * query. Scaling edits that document in place, so later queries see the new numbers at once, while
 * the file keeps the old ones until the table is saved.
 */
#include "balance/level_table.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/core/data_file.h"

namespace korvalin::balance {

namespace {
// To `per_unit` parts of one, as the table writes its numbers (10: one decimal).
double rounded(double v, double per_unit) { return std::round(v * per_unit) / per_unit; }
}  // namespace

LevelTable::LevelTable(std::filesystem::path file) : file_(std::move(file)) {
    try {
        table_ = nlohmann::ordered_json::parse(read_data_file(file_));
    } catch (const DataFileError& e) {
        throw std::runtime_error("cannot read the level table " + file_.string() + ": " + e.what());
    }
    if (!table_.contains("levels") || !table_["levels"].is_array())
        throw std::runtime_error("the level table " + file_.string() + " has no \"levels\"");
}

int LevelTable::count() const { return static_cast<int>(table_["levels"].size()); }

// Finds the row by its "level" number and not by its position, so the rows may stand in any order;
// a level without a row throws.
const nlohmann::ordered_json& LevelTable::row(int level) const {
    for (const auto& r : table_["levels"])
        if (r.value("level", 0) == level) return r;
    throw std::out_of_range("the level table has no level " + std::to_string(level));
}
nlohmann::ordered_json& LevelTable::row(int level) {
    return const_cast<nlohmann::ordered_json&>(static_cast<const LevelTable&>(*this).row(level));
}

double LevelTable::zeit(int level) const { return row(level).value("Zeit", 0.0); }
int LevelTable::level_coins(int level) const { return row(level).value("LevelCoins", 0); }

EnemyStrength LevelTable::strength(int level) const {
    EnemyStrength s;
    for (const auto& f : row(level)["floors"]) {
        s.hit_points += f.value("Leben", 0.0);
        if (f.contains("gunner")) {
            const double interval = f["gunner"].value("Shoottime", 0.0);
            // The interval is seconds per shot, so gunners at 2 s and 4 s add 0.5 + 0.25 = 0.75
            // shots per second. A missing or zero interval adds nothing and is never divided by.
            if (interval > 0) s.shots_per_s += 1 / interval;
        }
    }
    return s;
}

// The factors apply to the numbers as they stand, already rounded, so repeated calls multiply up:
// 100 hit points scaled twice by 0.75 become 75, then 56.3.
void LevelTable::scale(int level, double hp, double interval) {
    for (auto& f : row(level)["floors"]) {
        f["Leben"] = rounded(f.value("Leben", 0.0) * hp, 10);
        if (f.contains("gunner"))
            f["gunner"]["Shoottime"] = rounded(f["gunner"].value("Shoottime", 1.0) * interval, 100);
    }
}

void LevelTable::save() const {
    const auto temp = file_.string() + ".new";
    {
        // The inner block closes the stream before the rename, so the buffered text goes out under
        // the temporary name first.
        std::ofstream out(temp);
        out << table_.dump(1) << '\n';
        if (!out) throw std::runtime_error("cannot write " + temp);
    }
    std::filesystem::rename(temp, file_);
}

}  // namespace korvalin::balance
