/*
 * Binds string names to the fields and operations of the shop's components in a TypeRegistry. Four
 * helpers, one per area of the shop, each add their component types, and register_shop_types runs
 * them all. Only member pointers are handed over, so no component instance is touched here. Each
 * string is written out separately from the C++ name beside it: renaming a member leaves its
 * registered name as it was, and pairing a string with another member of the same type still
 * compiles.
 */
#include <string>

#include "platform/core/reflection.h"
#include "shop/character_auswaehlen.h"
#include "shop/character_items.h"
#include "shop/character_pictures.h"
#include "shop/charaktere.h"
#include "shop/items_button_anzeige.h"
#include "shop/items_shop.h"
#include "shop/liste_select.h"
#include "shop/seiten.h"
#include "shop/seiten_marken.h"

namespace korvalin {

namespace {

// The item upgrade page.
void register_item_upgrades(TypeRegistry& types) {
    // The eleven Upgrade operations match the eleven entries of the page; entries that share a
    // number are told apart by a and b, so Upgrade5a is not the fifth entry. buy(int) stays
    // unregistered because it needs the entry as an argument, while the registered methods take
    // none.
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
    // Has fields but no operations: the icon is placed by Start, which is an override of Component
    // and is not listed as an operation for any type here.
    types.add<ItemsButtonAnzeige>()
        .field("ID", &ItemsButtonAnzeige::ID)
        .field("Selected", &ItemsButtonAnzeige::Selected)
        .field("Items", &ItemsButtonAnzeige::Items)
        .field("Item", &ItemsButtonAnzeige::Item);
}

// Character1 ... Character10, BuyCharacter2 ... BuyCharacter10 and
// SelectCharacter1 ... SelectCharacter10; 11 is the Christmas edition.
template <int... K>
void character_ops(TypeRegistry::Builder<Charaktere>& type, std::integer_sequence<int, K...>) {
    (type.op("Character" + std::to_string(K + 1), &Charaktere::CharacterN<K + 1>), ...);
    (type.op("SelectCharacter" + std::to_string(K + 1), &Charaktere::SelectCharacterN<K + 1>), ...);
    ((K > 0 ? (void)type.op("BuyCharacter" + std::to_string(K + 1), &Charaktere::BuyCharacterN<K + 1>) : void()), ...);
}

// The page's methods take the character number as an argument. CharacterN, BuyCharacterN and
// SelectCharacterN fix that number as a template argument, which gives one method without
// parameters per character and so one member pointer per name.
void register_characters(TypeRegistry& types) {
    // The builder is kept in a variable because character_ops takes it by non-const reference and
    // adds the numbered operations to it. The Christmas edition is bound by hand, as its names do
    // not follow the number 11; the preview is spelled 7bWE, but buying and selecting are spelled
    // 7WE.
    auto page = types.add<Charaktere>()
                    .field("Characters", &Charaktere::Characters)
                    .field("Character", &Charaktere::Character)
                    .field("Audio", &Charaktere::Audio)
                    .field("CharacterIcon", &Charaktere::CharacterIcon)
                    .field("Button1", &Charaktere::Button1)
                    .field("Button2", &Charaktere::Button2)
                    .field("Button3", &Charaktere::Button3)
                    .field("Button4", &Charaktere::Button4)
                    .field("Button5", &Charaktere::Button5)
                    .field("Button6", &Charaktere::Button6)
                    .field("Button7", &Charaktere::Button7)
                    .field("Button7bWE", &Charaktere::Button7bWE)
                    .field("Button8", &Charaktere::Button8)
                    .field("Button9", &Charaktere::Button9)
                    .field("Button10", &Charaktere::Button10)
                    .field("B1", &Charaktere::B1)
                    .field("B2", &Charaktere::B2)
                    .field("B3", &Charaktere::B3)
                    .field("B4", &Charaktere::B4)
                    .field("B5", &Charaktere::B5)
                    .field("B6", &Charaktere::B6)
                    .field("B7", &Charaktere::B7)
                    .field("B7WE", &Charaktere::B7WE)
                    .field("B8", &Charaktere::B8)
                    .field("B9", &Charaktere::B9)
                    .field("B10", &Charaktere::B10)
                    .field("Coins", &Charaktere::Coins)
                    .field("Star", &Charaktere::Star)
                    .field("ImageButton", &Charaktere::ImageButton)
                    .field("Buy", &Charaktere::Buy)
                    .field("Select", &Charaktere::Select)
                    .field("Schloss", &Charaktere::Schloss)
                    .op("Character7bWE", &Charaktere::CharacterN<kChristmasEdition>)
                    .op("BuyCharacter7WE", &Charaktere::BuyCharacterN<kChristmasEdition>)
                    .op("SelectCharacter7WE", &Charaktere::SelectCharacterN<kChristmasEdition>);
    // The sequence runs from 0 to 9 and each name uses K + 1, so K = 6 gives Character7,
    // SelectCharacter7 and BuyCharacter7. K = 0 gets no buy operation, since character 1 is owned
    // from the start. The count is 10 and not kCharacterCount, which also includes the Christmas
    // edition bound above.
    character_ops(page, std::make_integer_sequence<int, 10>{});
    // Auswahl is also an operation of CharacterItems and ListeSelect; each type binds its own
    // method under that name.
    types.add<CharacterAuswaehlen>()
        .field("Anim", &CharacterAuswaehlen::Anim)
        .field("Ja", &CharacterAuswaehlen::Ja)
        .field("Audio", &CharacterAuswaehlen::Audio)
        .op("Auswahl", &CharacterAuswaehlen::Auswahl);
    // The field Charaktere is this component's list of pictures, not the page component of the
    // same name.
    types.add<CharacterBild>()
        .field("Charaktere", &CharacterBild::Charaktere)
        .field("Character", &CharacterBild::Character);
    // The underscore is part of the registered name here; the fields called CharacterIcon belong
    // to Charaktere and CharacterItems.
    types.add<CharacterIcon>()
        .field("Character", &CharacterIcon::Character)
        .field("CharacterIcon_", &CharacterIcon::CharacterIcon_);
}

// The item cards, the slot panel and the page switch.
void register_item_page(TypeRegistry& types) {
    // BuyItem is the purchase state and BuyItem_ the operation: C++ does not let a field and a
    // method of one class share a name. In the same way, replace is the panel and Replace_ the
    // operation. The private members, such as the chosen slot, have no registered name.
    types.add<CharacterItems>()
        .field("Anim", &CharacterItems::Anim)
        .field("Ja", &CharacterItems::Ja)
        .field("Audio", &CharacterItems::Audio)
        .field("Audio2", &CharacterItems::Audio2)
        .field("Audio3", &CharacterItems::Audio3)
        .field("AudioBack", &CharacterItems::AudioBack)
        .field("CharacterIcon", &CharacterItems::CharacterIcon)
        .field("Character", &CharacterItems::Character)
        .field("Item", &CharacterItems::Item)
        .field("Haken", &CharacterItems::Haken)
        .field("Kreuz", &CharacterItems::Kreuz)
        .field("BuyItem", &CharacterItems::BuyItem)
        .field("AuswahlI", &CharacterItems::AuswahlI)
        .field("Preis", &CharacterItems::Preis)
        .field("Slot", &CharacterItems::Slot)
        .field("ButtonBuy", &CharacterItems::ButtonBuy)
        .field("ButtonSelected", &CharacterItems::ButtonSelected)
        .field("ButtonSelect", &CharacterItems::ButtonSelect)
        .field("replace", &CharacterItems::replace)
        .field("ReplaceButton", &CharacterItems::ReplaceButton)
        .field("AuswahlSlots", &CharacterItems::AuswahlSlots)
        .op("Auswahl", &CharacterItems::Auswahl)
        .op("BuyItem_", &CharacterItems::BuyItem_)
        .op("SelectItem_", &CharacterItems::SelectItem_)
        .op("I1", &CharacterItems::I1)
        .op("I2", &CharacterItems::I2)
        .op("I3", &CharacterItems::I3)
        .op("I4", &CharacterItems::I4)
        .op("Replace_", &CharacterItems::Replace_)
        .op("Back", &CharacterItems::Back)
        .op("Updaten", &CharacterItems::Updaten);
    // Preis is the list of prices and Preise the label that shows one of them. Buy is the list of
    // purchase flags, which Start refills from the store, so a value set beforehand does not last;
    // Buy1 is the operation that sells a slot. Item1 to Item4 are icon lists here, whereas
    // ItemsShop uses these names for operations.
    types.add<ListeSelect>()
        .field("Anim", &ListeSelect::Anim)
        .field("Audio", &ListeSelect::Audio)
        .field("Audio2", &ListeSelect::Audio2)
        .field("Audio3", &ListeSelect::Audio3)
        .field("Ja", &ListeSelect::Ja)
        .field("Coin", &ListeSelect::Coin)
        .field("Buy", &ListeSelect::Buy)
        .field("Button", &ListeSelect::Button)
        .field("Liste", &ListeSelect::Liste)
        .field("Preis", &ListeSelect::Preis)
        .field("Preise", &ListeSelect::Preise)
        .field("Kreuz", &ListeSelect::Kreuz)
        .field("Item1", &ListeSelect::Item1)
        .field("Item2", &ListeSelect::Item2)
        .field("Item3", &ListeSelect::Item3)
        .field("Item4", &ListeSelect::Item4)
        .field("AuswahlI", &ListeSelect::AuswahlI)
        .field("ItemReplaceID", &ListeSelect::ItemReplaceID)
        .field("ItemListe", &ListeSelect::ItemListe)
        .field("ErsterButton", &ListeSelect::ErsterButton)
        .op("Auswahl", &ListeSelect::Auswahl)
        .op("Liste1", &ListeSelect::Liste1)
        .op("Liste2", &ListeSelect::Liste2)
        .op("Liste3", &ListeSelect::Liste3)
        .op("Liste4", &ListeSelect::Liste4)
        .op("Buy1", &ListeSelect::Buy1)
        .op("Replace", &ListeSelect::Replace);
    // The fields use the singular, as in TowerSeite, while the operations use the plural, as in
    // Towers; Weapon is singular in both.
    types.add<Seiten>()
        .field("WeaponSeite", &Seiten::WeaponSeite)
        .field("ItemSeite", &Seiten::ItemSeite)
        .field("TowerSeite", &Seiten::TowerSeite)
        .field("CharacterSeite", &Seiten::CharacterSeite)
        .field("Uebergang", &Seiten::Uebergang)
        .op("Weapon", &Seiten::Weapon)
        .op("Items", &Seiten::Items)
        .op("Towers", &Seiten::Towers)
        .op("Characters", &Seiten::Characters);
    types.add<SeitenMarken>().field("Tasten", &SeitenMarken::Tasten).field("Seiten", &SeitenMarken::Seiten);
}

}  // namespace

// The one function here with external linkage; the helpers are local to this file. No type is
// added by two of them, and a new shop component needs its own add call in one of them.
void register_shop_types(TypeRegistry& types) {
    register_item_upgrades(types);
    register_item_loadout(types);
    register_characters(types);
    register_item_page(types);
}

}  // namespace korvalin
