#pragma once
// The eight weapon kinds as the builder shows and sells them: the group that
// heads the stat panel (its name, colour and picture), the divisor the stat
// bars scale a floor's bought fills by, the price on one floor, and the base
// values the three stat bars start from. Previewing, buying and mounting a
// kind each place the bars from their own base values; they differ for kinds
// 4, 5 and 6.
#include <array>
#include <string_view>

#include "platform/core/math.h"

namespace korvalin::weapons {

inline constexpr int kKinds = 8;  // kinds 1-8; 0 means no weapon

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
    float divisor;  // bar n shows base n + fill n / divisor
    int price;      // coins for this kind on one floor
    BaseValues preview, buy, mount;
};

// The kind's row; `kind` must be 1 to 8.
const Kind& kind(int kind);

bool valid(int kind);

}  // namespace korvalin::weapons
