#include "progress/tower.h"

#include <array>
#include <stdexcept>

namespace korvalin::tower {

namespace {

// Columns: bar divisor, price, interval divisor, laser.
// A table: one row per line, laid out by hand.
// clang-format off
constexpr std::array<WeaponKind, kWeaponKinds> kKinds{{
    {5.0f,   50, 0.95f,  false},
    {4.5f,  150, 1.025f, false},
    {4.0f,  250, 1.05f,  false},
    {3.5f,  350, 1.1f,   false},
    {3.5f,  500, 1.2f,   false},
    {3.0f,  750, 1.25f,  false},
    {3.0f, 1000, 1.45f,  true},
    {2.5f, 1275, 1.55f,  true},
}};
// clang-format on

}  // namespace

bool valid_kind(int kind) { return kind >= 1 && kind <= kWeaponKinds; }

const WeaponKind& weapon_kind(int kind) {
    if (!valid_kind(kind)) throw std::out_of_range("weapon kind outside 1-8");
    return kKinds[static_cast<std::size_t>(kind - 1)];
}

float interval_divisor(int kind) { return valid_kind(kind) ? weapon_kind(kind).interval_divisor : 1.0f; }

bool is_laser(int kind) { return valid_kind(kind) && weapon_kind(kind).laser; }

}  // namespace korvalin::tower
