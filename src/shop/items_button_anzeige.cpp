#include "shop/items_button_anzeige.h"

#include <fmt/format.h>

#include "battle/items_level.h"
#include "platform/core/blueprint.h"
#include "platform/core/engine.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

namespace {
// The icon template of an item index, or none (an empty slot, or an index with no icon).
const TemplateRef* icon_of(const std::vector<TemplateRef>& icons, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= icons.size()) return nullptr;
    const TemplateRef& icon = icons[static_cast<std::size_t>(index)];
    return icon ? &icon : nullptr;
}

// The item bar this button belongs to, if any.
const itemsLevel* bar_around(const GameObject& button) {
    for (const GameObject* o = button.parent(); o; o = o->parent())
        if (const auto* bar = o->get<itemsLevel>()) return bar;
    return nullptr;
}
}  // namespace

void ItemsButtonAnzeige::Start() {
    Selected.resize(kSlots, 10);
    if (const itemsLevel* bar = bar_around(object())) {
        // On the bar the icons show what its slots hold: the stored loadout,
        // or the guided battle's own items.
        for (int slot = 0; slot < kSlots; ++slot)
            Selected[static_cast<std::size_t>(slot)] = bar->item_in_slot(slot + 1);
    } else {
        // The bar seeds missing slots; this icon only reads them.
        for (int slot = 0; slot < kSlots && engine().has_store(); ++slot)
            read_into(store(), keys::ItemSelected(slot + 1), Selected[static_cast<std::size_t>(slot)]);
    }
    if (ID < 0 || ID >= kSlots) {
        log().warning(fmt::format("item bar icon on \"{}\": slot ID {} is outside 0 to {}", object().name(), ID,
                                  kSlots - 1));
        return;
    }
    const TemplateRef* icon = icon_of(Items, Selected[static_cast<std::size_t>(ID)]);
    if (!icon) return;
    // Every icon is turned like the icon of slot 1's item.
    const TemplateRef* first = icon_of(Items, Selected[0]);
    const float rotation = first ? first->blueprint->transform.rotation : 0;
    const Vec3 at = object().position();
    Item = instantiate(*icon, {at.x, at.y, at.z - kIconLift}, rotation, &object());
}

}  // namespace korvalin
