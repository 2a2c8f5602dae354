#pragma once
// The six quest lines of the quest board: their stage keys, stage texts,
// targets and rewards. What makes a stage complete is read from the store by
// the board (quest.cpp); these tables only say what each stage asks and pays.
#include <array>
#include <string>
#include <string_view>

namespace korvalin::quest_lines {

inline constexpr int kLines = 6;
inline constexpr int kChristmasLine = 5;
inline constexpr int kLinkLine = 4;
inline constexpr int kLinkStages = 5;   // stages 1 to 5 of the link line
inline constexpr int kStreakStage = 6;  // the first streak stage of the link line

inline constexpr std::string_view kFinishedText = "----------------------------";  // 28 hyphens
inline constexpr std::string_view kFinishedProgress = "-----";

// Stages run from 1 to stages(line); stages(line) + 1 means finished.
int stages(int line);
inline int finished_stage(int line) { return stages(line) + 1; }
std::string stage_key(int line);

// The coin reward of a stage (1-based, within the line's stages).
int reward(int line, int stage);

// Line 0: levels won.
std::string levels_text(int stage);
inline int levels_target(int stage) { return 5 * stage; }

// Line 1: floor materials. One floor (or two floors) at `material` or above.
struct MaterialStage {
    std::string_view text;
    int material;
    int floors;     // 1 or 2
    int font_size;  // 0: the label's own size
};
const MaterialStage& material_stage(int stage);

// Line 2: floors bought (stages 1-4), then characters owned (5-10).
struct FloorsStage {
    std::string_view text;
    int floors;     // target floors, 0 for a character stage
    int character;  // the character whose purchase state counts, 0 for a floor stage
};
const FloorsStage& floors_stage(int stage);

// Line 3: stars.
std::string stars_text(int stage);
int stars_target(int stage);
inline constexpr int kStarsSmallFontFrom = 8;  // stages 8-10: the progress label at kStarsSmallFont
inline constexpr int kStarsSmallFont = 18;
inline constexpr int kStarsFinishedFont = 22;

// Line 4: links (1-5), the daily streak (6-8), items (9-10).
struct LinkStage {
    std::string_view text;
    int streak;  // days in a row needed, 0 otherwise
    int item;    // the item whose purchase state counts, 0 otherwise
};
const LinkStage& link_stage(int stage);

// Line 5: the Christmas edition, gifts found.
std::string gifts_text(int stage);
int gifts_target(int stage);

}  // namespace korvalin::quest_lines
