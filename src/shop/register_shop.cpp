#include "platform/core/reflection.h"
#include "shop/items_button_anzeige.h"

namespace korvalin {

namespace {

// The item loadout: the icons on the battle bar's slot buttons.
void register_item_loadout(TypeRegistry& types) {
    types.add<ItemsButtonAnzeige>()
        .field("ID", &ItemsButtonAnzeige::ID)
        .field("Selected", &ItemsButtonAnzeige::Selected)
        .field("Items", &ItemsButtonAnzeige::Items)
        .field("Item", &ItemsButtonAnzeige::Item);
}

}  // namespace

void register_shop_types(TypeRegistry& types) {
    register_item_loadout(types);
}

}  // namespace korvalin
