/*
 * Answers what a quest stage asks for and pays, from constant tables read by a 1-based stage.
 * Table lookups go through at_stage, which brings a stage outside the table to its nearest end, so
 * the finished stage, one past the last, still returns the last row. The texts for levels, stars
 * and gifts take their number from the matching target function, so label and goal can't drift
 * apart. No state is kept here; the caller supplies line and stage.
 */
#include "quests/quest_lines.h"

#include <fmt/format.h>

#include <algorithm>

#include "progress/keys.h"

namespace korvalin::quest_lines {

namespace {

// Lines 1 to 4 pay the same ladder; line 0 pays 25 per stage, the Christmas line its own.
constexpr std::array<int, 10> kLadder{25, 45, 60, 75, 90, 115, 125, 150, 175, 200};
constexpr std::array<int, 4> kChristmasRewards{50, 250, 500, 1000};
constexpr std::array<int, 4> kGiftTargets{5, 10, 15, 25};
constexpr std::array<int, 10> kStarTargets{9, 15, 30, 45, 60, 75, 90, 105, 120, 135};

// The material falls from 7 back to 4 at stage 8, where the goal changes to two floors, so a later
// stage doesn't always need a higher material.
constexpr std::array<MaterialStage, 10> kMaterials{{
    {"Upgrade a tower to stone", 1, 1, 0},
    {"Upgrade a tower to copper", 2, 1, 0},
    {"Upgrade a tower to metal", 3, 1, 0},
    {"Upgrade a tower to gold", 4, 1, 0},
    {"Upgrade a tower to platin", 5, 1, 0},
    {"Upgrade a tower to emerald", 6, 1, 0},
    {"Upgrade a tower to diamond", 7, 1, 0},
    {"Upgrade two towers to Gold", 4, 2, 0},
    {"Upgrade two towers to platin", 5, 2, 21},
    {"Upgrade two towers to emerald", 6, 2, 20},
}};

// Exactly one of the two numbers is nonzero in each row, which tells a floor goal from a character
// goal.
constexpr std::array<FloorsStage, 10> kFloors{{
    {"Buy 2 Towers", 2, 0},
    {"Buy 3 Towers", 3, 0},
    {"Buy 4 Towers", 4, 0},
    {"Buy 5 Towers", 5, 0},
    {"Unlock the Goblin", 0, 2},
    {"Unlock the Gold knight", 0, 4},
    {"Unlock the Crow", 0, 5},
    {"Unlock the Ice-troll", 0, 6},
    {"Unlock the Dark demon", 0, 8},
    {"Unlock the Wizard", 0, 9},
}};

constexpr int kTornado = 5, kLightning = 6;  // item indices
constexpr std::array<LinkStage, 10> kLinks{{
    {"Rate us", 0, 0},
    {"Follow us on Twitter", 0, 0},
    {"Follow us in Instagram", 0, 0},
    {"Visit our Website", 0, 0},
    {"Visit our Itch.io page", 0, 0},
    {"Come 2 days in a row", 2, 0},
    {"Come 3 days in a row", 3, 0},
    {"Come 5 days in a row", 5, 0},
    {"Unlock the Tornado", 0, kTornado},
    {"Unlock the lightning", 0, kLightning},
}};

// Stages outside a table are kept to its ends: callers clamp first, this is the last guard.
template <class T, std::size_t N>
const T& at_stage(const std::array<T, N>& table, int stage) {
    // With ten entries, stage 0 gives index 0, stage 3 gives 2 and stage 11 gives 9.
    const int i = stage < 1 ? 0 : stage > static_cast<int>(N) ? static_cast<int>(N) - 1 : stage - 1;
    return table[static_cast<std::size_t>(i)];
}

}  // namespace

int stages(int line) { return line == kChristmasLine ? 4 : 10; }

std::string stage_key(int line) { return line == kChristmasLine ? std::string(keys::QuestWE) : keys::Quest(line + 1); }

int reward(int line, int stage) {
    if (line == 0) return 25 * std::clamp(stage, 1, stages(0));
    if (line == kChristmasLine) return at_stage(kChristmasRewards, stage);
    return at_stage(kLadder, stage);
}

std::string levels_text(int stage) { return fmt::format("Master {} levels", levels_target(stage)); }

const MaterialStage& material_stage(int stage) { return at_stage(kMaterials, stage); }
const FloorsStage& floors_stage(int stage) { return at_stage(kFloors, stage); }

std::string stars_text(int stage) { return fmt::format("Reach {} stars", stars_target(stage)); }
int stars_target(int stage) { return at_stage(kStarTargets, stage); }

const LinkStage& link_stage(int stage) { return at_stage(kLinks, stage); }

std::string gifts_text(int stage) { return fmt::format("Collect {} gifts", gifts_target(stage)); }
int gifts_target(int stage) { return at_stage(kGiftTargets, stage); }

}  // namespace korvalin::quest_lines
