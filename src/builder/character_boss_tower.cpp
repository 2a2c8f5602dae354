/*
 * Creates the stored character's figure at scene start as a child of this object, 0.33 above it.
 */
#include "builder/character_boss_tower.h"

#include "builder/fit_stored.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void CharacterBossTower::Start() {
    // No character chosen yet reads as the first one.
    Character = read_or(store(), keys::Character, 1);
    Character = fit_stored(log(), "top piece", keys::Character, Character, 1, kCharacters);
    const auto index = static_cast<std::size_t>(Character - 1);
    // The clamped number can still point past a short list or at an empty entry; then no figure
    // appears.
    if (index >= Characters.size() || !Characters[index]) return;
    const Vec3 at = object().position();
    Character_ = instantiate(Characters[index], {at.x, at.y + kStandHeight, 0}, 0, &object());
}

}  // namespace korvalin
