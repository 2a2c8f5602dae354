/*
 * Runs one item card from three facts: the item's stored purchase state, the slots of the bar, and
 * whether the item works with the selected character. The slots live in the store and in AuswahlI;
 * slots() copies them out, a method edits the copy and keep() puts it back. Start, BuyItem_,
 * SelectItem_ and Updaten refresh AuswahlI from the store before acting on it. The slots decide
 * between in use and idle, so settle_state corrects BuyItem to match them. Buying and selecting
 * share place(), which fills a free slot or opens the replacement panel.
 */
#include "shop/character_items.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/media/controls.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/panel_toggle.h"
#include "shop/character_pictures.h"
#include "shop/character_table.h"

namespace korvalin {

namespace {
void set_shown(const ObjectRef& o, bool shown) {
    if (GameObject* object = o.get()) object->set_active(shown);
}
}  // namespace

// A short list leaves the remaining slots at their defaults and surplus entries are ignored: one
// entry sets slot 1 only.
BarSlots CharacterItems::slots() const {
    BarSlots s = kDefaultSlots;
    std::copy_n(AuswahlI.begin(), std::min<std::size_t>(AuswahlI.size(), kBarSlots), s.begin());
    return s;
}

void CharacterItems::keep(const BarSlots& s) { AuswahlI.assign(s.begin(), s.end()); }

void CharacterItems::read_slots_and_flags(bool seed) {
    BarSlots s = slots();
    read_slots(store(), log(), s, seed);
    keep(s);
    const auto flags = read_slot_flags(store());
    Slot = {flags[0] ? 1 : 0, flags[1] ? 1 : 0};
}

// Has to run before show_icon and take_out_of_bar, which both depend on Funktioniert. Without a
// stored character the current one is kept.
void CharacterItems::check_character() {
    if (store().Exists(keys::Character)) Character = usable_character(log(), store().ReadInt(keys::Character));
    Funktioniert = item_works_with(index(), Character);
    set_shown(Haken, Funktioniert);
    set_shown(Kreuz, !Funktioniert);
}

// The character's icon, and the buy control faded while the item cannot be bought.
void CharacterItems::show_icon() {
    show_only(CharacterIcon, static_cast<std::size_t>(Character - 1));
    if (GameObject* control = ButtonBuy.get())
        if (auto* button = control->get<Button>())
            button->interactable = Funktioniert && static_cast<std::int64_t>(Coin) - Preis > 0;
}

bool CharacterItems::in_bar() const {
    const BarSlots s = slots();
    return std::find(s.begin(), s.end(), index()) != s.end();
}

// A card whose item sits in a slot is bought and placed; a bought one that
// sits in none is bought and idle.
void CharacterItems::settle_state(bool hide_buy_when_idle) {
    // The bar outranks the purchase state: item 1 has index 0, so finding 0 in a slot makes the
    // card kInUse even if BuyItem was 0.
    if (in_bar()) {
        BuyItem = kInUse;
        store().WriteInt(keys::ItemBought(index()), kInUse);
        set_shown(ButtonBuy, false);
        set_shown(ButtonSelect, false);
        set_shown(ButtonSelected, true);
    } else if (BuyItem != kNotOwned) {
        BuyItem = kOwnedIdle;
        store().WriteInt(keys::ItemBought(index()), kOwnedIdle);
        if (hide_buy_when_idle) set_shown(ButtonBuy, false);
        set_shown(ButtonSelect, true);
        set_shown(ButtonSelected, false);
    }
}

void CharacterItems::Start() {
    // The item number is forced into range first because the store keys and the slot comparisons
    // below are built from index().
    if (Item < 1 || Item > kItemKinds) {
        log().error(fmt::format("item card on \"{}\": Item {} is outside 1 to {}", object().name(), Item, kItemKinds));
        Item = 1;
    }
    SaveStore& saves = store();
    read_into(saves, keys::Coin, Coin);
    read_slots_and_flags(true);
    const std::string bought_key = keys::ItemBought(index());
    if (saves.Exists(bought_key)) BuyItem = usable_state(log(), "item card", bought_key, saves.ReadInt(bought_key), 0);
    check_character();
    show_icon();
    if (BuyItem == kInUse) {
        set_shown(ButtonBuy, false);
        set_shown(ButtonSelected, true);
    } else if (BuyItem == kOwnedIdle) {
        set_shown(ButtonBuy, false);
        set_shown(ButtonSelect, true);
        set_shown(ButtonSelected, false);
    }
    // Runs last so that the slots override the stored state: a stored 1 whose item is in no slot
    // becomes 2 here.
    settle_state(true);
}

void CharacterItems::take_out_of_bar(bool erase) {
    if (Funktioniert || BuyItem != kInUse) return;
    BuyItem = kOwnedIdle;
    set_shown(ButtonSelected, false);
    set_shown(ButtonSelect, true);
    const auto flags = read_slot_flags(store());
    Slot = {flags[0] ? 1 : 0, flags[1] ? 1 : 0};
    BarSlots s = slots();
    for (int slot = 1; slot <= kBarSlots; ++slot) {
        auto& held = s[static_cast<std::size_t>(slot - 1)];
        if (held != index() || !slot_open(slot, flags)) continue;
        // Erasing lets the next reader seed the slot's default (Heal, Shield,
        // empty, empty); refreshing leaves it empty. A default another slot
        // already holds would stand in the bar twice, so that slot is emptied.
        const int fallback = kDefaultSlots[static_cast<std::size_t>(slot - 1)];
        // Example: index 3 sits in slot 1, whose default is 0. If slot 2 holds 0, erasing slot 1
        // would bring 0 back twice, so slot 1 is emptied instead. The search includes the slot
        // itself, so an item sitting in its own default slot is also emptied rather than seeded
        // straight back.
        const bool doubled = fallback != kEmptySlot && std::find(s.begin(), s.end(), fallback) != s.end();
        if (erase && !doubled) {
            store().Erase(keys::ItemSelected(slot));
            held = fallback;
        } else {
            store().WriteInt(keys::ItemSelected(slot), kEmptySlot);
            held = kEmptySlot;
        }
    }
    keep(s);
}

void CharacterItems::Auswahl() {
    if (Ja == 0 || Ja == 1) toggle_panel(Ja, Anim.get(), Audio.get());
    take_out_of_bar(true);
}

// Works on the slots held in AuswahlI, so callers run read_slots_and_flags first. They also check
// the character and ownership, which are not checked again here.
void CharacterItems::place(bool bought_now) {
    const auto flags = read_slot_flags(store());
    BarSlots s = slots();
    // An item already in the bar stays where it is: no slot holds it twice.
    if (in_bar()) {
        settle_state(true);
        return;
    }
    if (const int n = first_free_slot(s, flags)) {
        if (Audio2) Audio2->Play();
        s[static_cast<std::size_t>(n - 1)] = index();
        keep(s);
        BuyItem = kInUse;
        store().WriteInt(keys::ItemBought(index()), kInUse);
        store().WriteInt(keys::ItemSelected(n), index());
        set_shown(ButtonBuy, false);
        set_shown(ButtonSelect, false);
        set_shown(ButtonSelected, true);
        return;
    }
    if (Audio3) Audio3->Play();
    // The coins are already spent when a purchase reaches a full bar, so ownership is recorded
    // even though no slot was found. A selection was owned before and needs no write.
    if (bought_now) {
        BuyItem = kOwnedIdle;
        store().WriteInt(keys::ItemBought(index()), kOwnedIdle);
    }
    set_shown(ButtonBuy, false);
    set_shown(ButtonSelect, true);
    set_shown(replace, true);
    set_shown(ReplaceButton, true);
}

void CharacterItems::BuyItem_() {
    SaveStore& saves = store();
    read_into(saves, keys::Coin, Coin);
    read_slots_and_flags(false);
    // The balance must exceed the price; an item bought once is not sold again.
    if (static_cast<std::int64_t>(Coin) - Preis <= 0 || !Funktioniert || BuyItem != kNotOwned) return;
    // The price is widened before it is negated, so the negation cannot overflow an int. With a
    // price of 100, a balance of 100 was refused above and 101 leaves 1.
    Coin = saturating_add(Coin, -static_cast<std::int64_t>(Preis));
    saves.WriteInt(keys::Coin, Coin);
    place(true);
}

void CharacterItems::SelectItem_() {
    if (!Funktioniert || BuyItem == kNotOwned) return;
    read_slots_and_flags(false);
    place(false);
}

void CharacterItems::Replace_() {
    // Only a slot the player can use takes the item: slots 3 and 4 once bought.
    const auto flags = read_slot_flags(store());
    if (!slot_open(AuswahlItem, flags) || BuyItem == kNotOwned || !Funktioniert || in_bar()) return;
    if (Audio2) Audio2->Play();
    BarSlots s = slots();
    s[static_cast<std::size_t>(AuswahlItem - 1)] = index();
    keep(s);
    // Only this card's state changes. The displaced item's card moves to kOwnedIdle through
    // settle_state when it next starts or refreshes.
    BuyItem = kInUse;
    store().WriteInt(keys::ItemBought(index()), kInUse);
    store().WriteInt(keys::ItemReplace, index());
    store().WriteInt(keys::ItemSelected(AuswahlItem), index());
    set_shown(ButtonBuy, false);
    set_shown(ButtonSelect, false);
    set_shown(ButtonSelected, true);
    set_shown(ReplaceButton, false);
    set_shown(replace, false);
}

// Records and tints the choice without touching the bar; the slot is overwritten only when
// Replace_ runs.
void CharacterItems::choose_slot(int slot) {
    AuswahlItem = slot;
    for (std::size_t i = 0; i < AuswahlSlots.size(); ++i)
        if (GameObject* o = AuswahlSlots[i].get())
            if (auto* image = o->get<Image>())
                image->color = static_cast<int>(i) + 1 == slot ? Color{49, 204, 38, 255} : Color{255, 255, 255, 255};
}

void CharacterItems::Back() {
    if (AudioBack) AudioBack->Play();
    set_shown(replace, false);
}

// The order matters: settle_state sets BuyItem from the fresh slots, and take_out_of_bar does
// nothing unless it is kInUse. The icon comes last because its buy control uses the new Coin and
// Funktioniert.
void CharacterItems::Updaten() {
    read_into(store(), keys::Coin, Coin);
    read_slots_and_flags(false);
    check_character();
    settle_state(true);
    take_out_of_bar(false);
    show_icon();
}

}  // namespace korvalin
