#pragma once
// One item card of the item page: the item works with some characters only
// (check mark or cross), is bought once for coins and placed into the first
// free slot of the item bar; with a full bar the player picks the slot it
// replaces. With the wrong character it can be neither bought nor placed,
// and opening or refreshing its card takes it out of the bar.
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "shop/loadout.h"

namespace korvalin {

class CharacterItems : public Component {
public:
    static constexpr std::string_view kTypeName = "CharacterItems";

    Ref<Animator> Anim;       // bool "1" opens the card
    int Ja = 0;               // 1 while the card is open
    Ref<AudioSource> Audio;   // open and close
    Ref<AudioSource> Audio2;  // placed in a slot
    Ref<AudioSource> Audio3;  // bar full
    Ref<AudioSource> AudioBack;
    std::vector<ObjectRef> CharacterIcon;  // one per character 1 to 11
    int Character = 1;
    int Item = 1;                                             // the item number 1 to 9; its index is Item - 1
    ObjectRef Haken;                                          // the item works with this character
    ObjectRef Kreuz;                                          // it does not
    int BuyItem = 0;                                          // 0 not bought, 1 in the bar, 2 bought and in no slot
    std::vector<int> AuswahlI{0, 1, kEmptySlot, kEmptySlot};  // the four slots
    int Preis = 0;
    std::vector<int> Slot{0, 0};  // slots 3 and 4 bought
    ObjectRef ButtonBuy, ButtonSelected, ButtonSelect;
    ObjectRef replace;  // the replacement panel
    ObjectRef ReplaceButton;
    std::vector<ObjectRef> AuswahlSlots;  // the four slot choices of the replacement panel; the chosen one is tinted

    void Start() override;
    void Auswahl();
    void BuyItem_();
    void SelectItem_();
    void I1() { choose_slot(1); }
    void I2() { choose_slot(2); }
    void I3() { choose_slot(3); }
    void I4() { choose_slot(4); }
    void Replace_();
    void Back();
    void Updaten();

    bool works() const { return Funktioniert; }
    int chosen_slot() const { return AuswahlItem; }

private:
    bool Funktioniert = false;
    int Coin = 0;
    int AuswahlItem = 1;

    int index() const { return Item - 1; }
    BarSlots slots() const;
    void keep(const BarSlots& slots);
    void read_slots_and_flags(bool seed);
    void check_character();
    void show_icon();
    void settle_state(bool hide_buy_when_idle);
    bool in_bar() const;
    void place(bool bought_now);
    void take_out_of_bar(bool erase);
    void choose_slot(int slot);
};

}  // namespace korvalin
