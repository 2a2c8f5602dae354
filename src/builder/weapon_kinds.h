#pragma once
// The eight weapon kinds as the builder shows them: the group that heads the
// stat panel (its name, colour and picture) and the base values the three
// stat bars start from. Previewing, buying and mounting a kind each place the
// bars from their own base values; they differ for kinds 4, 5 and 6. A kind's
// bar divisor and price are the tower's (progress/tower.h).
#include <array>
#include <string_view>

#include "platform/core/math.h"
#include "progress/tower.h"

namespace korvalin::weapons {

// The stat panel's group pictures, by group.
enum class Group { Explosion = 0, Electricity = 1, Freeze = 2, Poison = 3 };
inline constexpr int kGroups = 4;

struct BaseValues {
    float stat1, stat2, stat3;  // damage, firing speed, side-effect chance
};

struct Kind {
    std::string_view header;  // the group's name over the stat panel
    Color colour;             // the group's tint, always opaque
    Group group;
    BaseValues preview, buy, mount;
};

// The kind's row; `kind` must be 1 to 8 (tower::valid_kind).
const Kind& kind(int kind);

}  // namespace korvalin::weapons
