/*
 * Drives the character page from the balance, the star total, the selected character and one
 * purchase state per character. Start loads these from the store, repairs unusable values and sets
 * up the controls. After that, preview changes only what is displayed, while buy and select also
 * write the selection and the states to the store. Both of them pass through idle_the_others,
 * which moves the previously used character to idle. The state() and triplet() tables map a
 * character number to its separate fields, so the loops can treat all characters alike.
 */
#include "shop/charaktere.h"

#include "platform/core/log.h"
#include "platform/media/controls.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

namespace {

constexpr Color kSelectedEntryTint{195, 195, 195, 233};
constexpr Color kEntryTint{255, 255, 255, 255};
constexpr std::string_view kOwner = "character page";

// A negative index becomes a huge unsigned value and fails the size test, so short lists and
// indexes below zero are ignored.
void show_at(const std::vector<ObjectRef>& list, int index, bool shown) {
    const auto at = static_cast<std::size_t>(index);
    if (at < list.size())
        if (GameObject* o = list[at].get()) o->set_active(shown);
}

// Lists indexed by character: entry c - 1 for character c.
void show(const std::vector<ObjectRef>& list, int character, bool shown) { show_at(list, character - 1, shown); }

}  // namespace

// The table order is the character number, so B7WE comes last as character 11. There is no range
// check: callers must pass 1 to 11.
int& Charaktere::state(int character) {
    static constexpr std::array<int Charaktere::*, kCharacterCount> kStates{
        &Charaktere::B1, &Charaktere::B2, &Charaktere::B3, &Charaktere::B4,  &Charaktere::B5,  &Charaktere::B6,
        &Charaktere::B7, &Charaktere::B8, &Charaktere::B9, &Charaktere::B10, &Charaktere::B7WE};
    return this->*kStates[static_cast<std::size_t>(character - 1)];
}

// Follows the same numbering as state(), not the declaration order of the fields, where Button7bWE
// stands right after Button7.
std::vector<ObjectRef>& Charaktere::triplet(int character) {
    static constexpr std::array<std::vector<ObjectRef> Charaktere::*, kCharacterCount> kTriplets{
        &Charaktere::Button1, &Charaktere::Button2,  &Charaktere::Button3,   &Charaktere::Button4,
        &Charaktere::Button5, &Charaktere::Button6,  &Charaktere::Button7,   &Charaktere::Button8,
        &Charaktere::Button9, &Charaktere::Button10, &Charaktere::Button7bWE};
    return this->*kTriplets[static_cast<std::size_t>(character - 1)];
}

void Charaktere::show_control(int character, int entry, bool shown) { show_at(triplet(character), entry, shown); }

void Charaktere::tint_entry(int character, Color color) {
    const auto at = static_cast<std::size_t>(character - 1);
    if (at >= ImageButton.size()) return;
    if (GameObject* o = ImageButton[at].get())
        if (auto* image = o->get<Image>()) image->color = color;
}

void Charaktere::show_only_icon(int character) {
    for (int c = 1; c <= kCharacterCount; ++c) show(CharacterIcon, c, c == character);
}

// A buy control is faded while the character cannot be bought, and the lock
// of its list entry stays on until the stars reach its threshold.
void Charaktere::show_affordability() {
    // Starts at 2 because character 1 is owned from the start and buy() refuses it.
    for (int c = 2; c <= kCharacterCount; ++c) {
        if (GameObject* control = triplet(c).size() > kBuyControl ? triplet(c)[kBuyControl].get() : nullptr)
            if (auto* button = control->get<Button>()) button->interactable = can_buy(c, Coins, Star);
        show(Schloss, c, state(c) == kNotOwned && Star < character_entry(c).stars);
    }
}

void Charaktere::Start() {
    SaveStore& saves = store();
    read_into(saves, keys::Coin, Coins);
    read_into(saves, keys::Star, Star);
    if (saves.Exists(keys::Character)) Character = usable_character(log(), saves.ReadInt(keys::Character));
    else saves.WriteInt(keys::Character, Character);
    // Covers the branch above that kept the field's own value; Character - 1 indexes the lists and
    // tables below.
    Character = usable_character(log(), Character);
    // Character 1 is never unowned: a missing state is seeded, a bad one reads as owned.
    B1 = seed_int(saves, keys::CharacterState(1), kInUse);
    B1 = usable_state(log(), kOwner, keys::CharacterState(1), B1, Character == 1 ? kInUse : kOwnedIdle);
    // usable_state accepts 0 as a valid state, so a stored 0 for character 1 is caught here: it
    // becomes 1 when that character is selected and 2 otherwise.
    if (B1 == kNotOwned) B1 = Character == 1 ? kInUse : kOwnedIdle;
    for (int c = 2; c <= kCharacterCount; ++c) {
        const std::string key = character_state_key(c);
        int& s = state(c);
        read_into(saves, key, s);
        s = usable_state(log(), kOwner, key, s, kNotOwned);
    }
    for (int c = 1; c <= kCharacterCount; ++c) show(Characters, c, false);
    show(CharacterIcon, Character, true);
    show(Characters, Character, true);
    tint_entry(Character, kSelectedEntryTint);
    show_control(Character, kSelectedMarker, true);
    show_control(Character, kBuyControl, false);
    show_affordability();
}

// Leaves Character and the store unchanged, so looking at a card does not select it. The tint is
// cleared from the selected character's entry, not from the previewed one.
void Charaktere::preview(int character) {
    for (int c = 1; c <= kCharacterCount; ++c) show(Characters, c, c == character);
    if (Audio) Audio->Play();
    tint_entry(Character, kEntryTint);
    if (state(character) == kOwnedIdle) {
        show_control(character, kSelectControl, true);
        show_control(character, kSelectedMarker, false);
        show_control(character, kBuyControl, false);
    }
}

// Keeps a single character in use. It skips the one passed in, so buy can call it before setting
// the new state and select can call it afterwards.
void Charaktere::idle_the_others(int character) {
    for (int c = 1; c <= kCharacterCount; ++c) {
        if (c == character || state(c) != kInUse) continue;
        state(c) = kOwnedIdle;
        store().WriteInt(character_state_key(c), kOwnedIdle);
        show_control(c, kSelectControl, true);
        show_control(c, kSelectedMarker, false);
    }
}

void Charaktere::buy(int character) {
    if (character < 2 || character > kCharacterCount) return;
    SaveStore& saves = store();
    read_into(saves, keys::Coin, Coins);
    if (!can_buy(character, Coins, Star)) return;
    // Buying character 6 with 551 coins leaves 1. The balance is stored before the selection and
    // the states are.
    Coins = saturating_add(Coins, -static_cast<std::int64_t>(character_entry(character).price));
    saves.WriteInt(keys::Coin, Coins);
    Character = character;
    saves.WriteInt(keys::Character, Character);
    if (Buy) Buy->Play();
    idle_the_others(character);
    state(character) = kInUse;
    saves.WriteInt(character_state_key(character), kInUse);
    show_control(character, kSelectedMarker, true);
    show_control(character, kBuyControl, false);
    show_only_icon(Character);
    // Comes after the balance and the state have changed: fewer coins can fade other buy controls,
    // and the lock test reads state(c).
    show_affordability();
}

// Takes no coins and checks no price or stars. Writing the selection and its state first leaves
// idle_the_others to demote whichever other character was in use.
void Charaktere::select(int character) {
    if (character < 1 || character > kCharacterCount) return;
    SaveStore& saves = store();
    Character = character;
    saves.WriteInt(keys::Character, Character);
    state(character) = kInUse;
    saves.WriteInt(character_state_key(character), kInUse);
    if (Select) Select->Play();
    idle_the_others(character);
    show_control(character, kSelectedMarker, true);
    show_control(character, kSelectControl, false);
    if (character == 1) show_control(character, kBuyControl, false);
    show_only_icon(Character);
}

}  // namespace korvalin
