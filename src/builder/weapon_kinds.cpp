#include "builder/weapon_kinds.h"

#include <stdexcept>

namespace korvalin::weapons {

namespace {

constexpr Color kRed{219, 34, 41, 255};
constexpr Color kYellow{246, 238, 39, 255};
constexpr Color kBlue{39, 203, 244, 255};
constexpr Color kGreen{51, 217, 39, 255};

// Columns: header, colour, group, then the bars' base
// values when previewed, bought and mounted.
// A table: one row per line, laid out by hand.
// clang-format off
constexpr std::array<Kind, tower::kWeaponKinds> kTable{{
    {"Explosion", kRed, Group::Explosion, {0.1f, 0.05f, 0.1f}, {0.1f, 0.05f, 0.1f}, {0.1f, 0.05f, 0.1f}},
    {"Electricity", kYellow, Group::Electricity, {0.15f, 0.1f, 0}, {0.15f, 0.1f, 0}, {0.15f, 0.1f, 0}},
    {"Explosion", kRed, Group::Explosion, {0.25f, 0.15f, 0.2f}, {0.25f, 0.15f, 0.2f}, {0.25f, 0.15f, 0.2f}},
    {"Explosion", kRed, Group::Explosion, {0.2f, 0.25f, 0}, {0.2f, 0.25f, 0}, {0.15f, 0.25f, 0}},
    {"Freeze", kBlue, Group::Freeze, {0.33f, 0.4f, 0.3f}, {0.33f, 0.4f, 0.3f}, {0.33f, 0.45f, 0.3f}},
    {"Poison", kGreen, Group::Poison, {0.5f, 0.55f, 0.6f}, {0.5f, 0.6f, 0.6f}, {0.5f, 0.6f, 0.6f}},
    {"Electricity", kYellow, Group::Electricity, {0.7f, 0.75f, 0.66f}, {0.7f, 0.75f, 0.66f}, {0.7f, 0.75f, 0.66f}},
    {"Freeze", kBlue, Group::Freeze, {0.9f, 0.85f, 0.9f}, {0.9f, 0.85f, 0.9f}, {0.9f, 0.85f, 0.9f}},
}};
// clang-format on

}  // namespace

const Kind& kind(int kind) {
    if (!tower::valid_kind(kind)) throw std::out_of_range("weapon kind outside 1-8");
    return kTable[static_cast<std::size_t>(kind - 1)];
}

}  // namespace korvalin::weapons
