/*
 * Both components read the stored character once in Start, turn an unusable number into the first
 * character, and pass the number minus one to show_only.
 */
#include "shop/character_pictures.h"

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shop/character_table.h"

namespace korvalin {

// An index past the end matches no entry, so the whole list is hidden. Null entries are skipped
// but still take up a position.
void show_only(const std::vector<ObjectRef>& list, std::size_t index) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (GameObject* o = list[i].get()) o->set_active(i == index);
}

void CharacterBild::Start() {
    // No stored selection shows the first picture.
    int shown = kFirstCharacter;
    if (store().Exists(keys::Character)) {
        Character = store().ReadInt(keys::Character);
        shown = usable_character(log(), Character);
    }
    show_only(Charaktere, static_cast<std::size_t>(shown - 1));
}

void CharacterIcon::Start() {
    read_into(store(), keys::Character, Character);
    // Below 1 means no stored selection: the first icon, quietly.
    const int shown = Character < 1 ? kFirstCharacter : usable_character(log(), Character);
    show_only(CharacterIcon_, static_cast<std::size_t>(shown - 1));
}

}  // namespace korvalin
