#include "builder/character_boss_tower.h"

#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shop/character_table.h"

namespace korvalin {

void CharacterBossTower::Start() {
    // No character chosen yet reads as the first one.
    // One that fits no character reads as the first, as on the character page.
    Character = usable_character(log(), read_or(store(), keys::Character, 1));
    const auto index = static_cast<std::size_t>(Character - 1);
    if (index >= Characters.size() || !Characters[index]) return;
    const Vec3 at = object().position();
    Character_ = instantiate(Characters[index], {at.x, at.y + kStandHeight, 0}, 0, &object());
}

}  // namespace korvalin
