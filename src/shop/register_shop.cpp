/*
 * Enters two shop components in the type registry, pairing each text name with a member of the
 * class. Fields are paired with data members and operations with methods that take no argument.
 * `register_shop_types` is the entry point and runs the two local helpers on the registry it is
 * given.
 */
#include "platform/core/reflection.h"
#include "shop/items_button_anzeige.h"
#include "shop/items_shop.h"

namespace korvalin {

namespace {

// The item upgrade page.
void register_item_upgrades(TypeRegistry& types) {
    // `buy` takes an entry number and is not listed; each entry is reached through its own Upgrade
    // operation. A further entry therefore needs both a new method and a new line here.
    types.add<ItemsShop>()
        .field("Audio", &ItemsShop::Audio)
        .field("ItemText", &ItemsShop::ItemText)
        .field("Coin", &ItemsShop::Coin)
        .field("imageComp", &ItemsShop::imageComp)
        .field("fill", &ItemsShop::fill)
        .field("UAudio", &ItemsShop::UAudio)
        .field("TextPreis", &ItemsShop::TextPreis)
        .field("Preis", &ItemsShop::Preis)
        .op("Item1", &ItemsShop::Item1)
        .op("Item2", &ItemsShop::Item2)
        .op("Item3", &ItemsShop::Item3)
        .op("Item4", &ItemsShop::Item4)
        .op("Item5", &ItemsShop::Item5)
        .op("Item6", &ItemsShop::Item6)
        .op("Item7", &ItemsShop::Item7)
        .op("Item8", &ItemsShop::Item8)
        .op("ItemWE", &ItemsShop::ItemWE)
        .op("Upgrade1", &ItemsShop::Upgrade1)
        .op("Upgrade2", &ItemsShop::Upgrade2)
        .op("Upgrade3", &ItemsShop::Upgrade3)
        .op("Upgrade4a", &ItemsShop::Upgrade4a)
        .op("Upgrade4b", &ItemsShop::Upgrade4b)
        .op("Upgrade5a", &ItemsShop::Upgrade5a)
        .op("Upgrade5b", &ItemsShop::Upgrade5b)
        .op("Upgrade6", &ItemsShop::Upgrade6)
        .op("Upgrade7", &ItemsShop::Upgrade7)
        .op("Upgrade8a", &ItemsShop::Upgrade8a)
        .op("Upgrade8b", &ItemsShop::Upgrade8b);
}

// The item loadout: the icons on the battle bar's slot buttons.
void register_item_loadout(TypeRegistry& types) {
    // Fields only: the icon is placed by `Start`, and the class has no operations of its own to
    // list.
    types.add<ItemsButtonAnzeige>()
        .field("ID", &ItemsButtonAnzeige::ID)
        .field("Selected", &ItemsButtonAnzeige::Selected)
        .field("Items", &ItemsButtonAnzeige::Items)
        .field("Item", &ItemsButtonAnzeige::Item);
}

}  // namespace

void register_shop_types(TypeRegistry& types) {
    register_item_upgrades(types);
    register_item_loadout(types);
}

}  // namespace korvalin
