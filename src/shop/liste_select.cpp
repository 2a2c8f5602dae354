/*
 * Runs the slot panel: reads the slots, their purchase flags and the coins from the store, draws
 * the matching icons, and sells slots 3 and 4. Start and each opening refresh Buy first and the
 * icons second, since the icons depend on which slots are open. Choosing a slot sets ItemListe,
 * which tells Replace where to draw the replacement icon; a locked slot sets only Liste until Buy1
 * has sold it.
 */
#include "shop/liste_select.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/panel_toggle.h"
#include "shop/character_pictures.h"

namespace korvalin {

namespace {
constexpr Color kChosen{49, 204, 38, 255};
constexpr Color kPlain{255, 255, 255, 255};
constexpr int kLastIcon = 9;  // icons exist for indices 0-9; 10 is an empty slot
}  // namespace

// Slot 3 picks kIcons[2], which is Item3. The slot is not checked here, so callers keep it within
// 1 to 4: show_slots by its loop, Replace by its test.
std::vector<ObjectRef>& ListeSelect::icons(int slot) {
    static constexpr std::array<std::vector<ObjectRef> ListeSelect::*, kBarSlots> kIcons{&ListeSelect::Item1,
                                                                                         &ListeSelect::Item2,
                                                                                         &ListeSelect::Item3,
                                                                                         &ListeSelect::Item4};
    return this->*kIcons[static_cast<std::size_t>(slot - 1)];
}

void ListeSelect::show_icon(int slot, int index) {
    // An empty slot (or no icon for the index) shows none.
    const std::size_t shown = index >= 0 && index <= kLastIcon ? static_cast<std::size_t>(index) : SIZE_MAX;
    show_only(icons(slot), shown);
}

void ListeSelect::tint_first(Color color) {
    if (GameObject* o = ErsterButton.get())
        if (auto* image = o->get<Image>()) image->color = color;
}

void ListeSelect::unlock_bought() {
    const auto flags = read_slot_flags(store());
    Buy = {flags[0] ? 1 : 0, flags[1] ? 1 : 0};
    for (std::size_t i = 0; i < Kreuz.size() && i < 2; ++i)
        if (Buy[i] == 1)
            if (GameObject* lock = Kreuz[i].get()) lock->set_active(false);
}

void ListeSelect::show_slots(bool seed) {
    BarSlots s = kDefaultSlots;
    // A list shorter than four leaves the defaults in the remaining entries: {5} becomes {5, 1,
    // 10, 10} before the store is read.
    std::copy_n(AuswahlI.begin(), std::min<std::size_t>(AuswahlI.size(), kBarSlots), s.begin());
    read_slots(store(), log(), s, seed);
    AuswahlI.assign(s.begin(), s.end());
    for (int slot = 1; slot <= kBarSlots; ++slot) {
        // Slots 1 and 2 must be tested first, as slot - 3 is negative for them. A locked slot is
        // drawn empty while AuswahlI keeps its value.
        const bool open = slot <= 2 || Buy[static_cast<std::size_t>(slot - 3)] == 1;
        show_icon(slot, open ? s[static_cast<std::size_t>(slot - 1)] : kEmptySlot);
    }
}

void ListeSelect::Start() {
    // choose_lockable_slot and Buy1 index both lists without a check, so two entries must exist; a
    // price absent from the list becomes 0.
    Buy.resize(2, 0);
    Preis.resize(2, 0);
    tint_first(kChosen);
    read_into(store(), keys::Coin, Coin);
    unlock_bought();
    show_slots(true);
}

void ListeSelect::Auswahl() {
    if (Ja == 1) {
        toggle_panel(Ja, Anim.get(), Audio.get());
        return;
    }
    Ja = 0;
    toggle_panel(Ja, Anim.get(), Audio.get());
    unlock_bought();
    tint_first(kChosen);
    ItemListe = 1;
    show_slots(true);
}

void ListeSelect::choose_open_slot(int slot) {
    if (GameObject* b = Button.get()) b->set_active(false);
    tint_first(kPlain);
    if (Audio2) Audio2->Play();
    ItemListe = slot;
}

void ListeSelect::choose_lockable_slot(int lockable) {
    if (Audio2) Audio2->Play();
    Liste = lockable;
    tint_first(kPlain);
    const auto at = static_cast<std::size_t>(lockable - 1);
    if (Preise) Preise->text = fmt::format("{}$", Preis[at]);
    const bool bought = Buy[at] == 1;
    if (GameObject* b = Button.get()) {
        b->set_active(!bought);
        // Greyed while the coins do not reach the price, as the other shops show it.
        read_into(store(), keys::Coin, Coin);
        // Inside this class Button names the member, so the component type needs its namespace.
        if (auto* button = b->get<korvalin::Button>()) button->interactable = Coin >= Preis[at];
    }
    if (bought) ItemListe = lockable + 2;
}

void ListeSelect::Buy1() {
    if (Liste != 1 && Liste != 2) return;
    const auto at = static_cast<std::size_t>(Liste - 1);
    read_into(store(), keys::Coin, Coin);
    // A balance equal to the price is enough; a bought slot is not sold twice.
    if (Coin < Preis[at] || Buy[at] == 1) return;
    if (Audio3) Audio3->Play();
    // Widened before the minus, so that negating even the lowest int cannot overflow. With 250
    // coins and a price of 100, 150 are stored.
    Coin = saturating_add(Coin, -static_cast<std::int64_t>(Preis[at]));
    store().WriteInt(keys::Coin, Coin);
    Buy[at] = 1;
    store().WriteInt(Liste == 1 ? keys::SlotI1 : keys::SlotI2, 1);
    if (GameObject* b = Button.get()) b->set_active(false);
    if (at < Kreuz.size())
        if (GameObject* lock = Kreuz[at].get()) lock->set_active(false);
    ItemListe = Liste + 2;
}

void ListeSelect::Replace() {
    // Only the icon changes here; the slot keys and AuswahlI stay as they are.
    read_into(store(), keys::ItemReplace, ItemReplaceID);
    if (ItemListe >= 1 && ItemListe <= kBarSlots) show_icon(ItemListe, ItemReplaceID);
}

}  // namespace korvalin
