#pragma once
// The slot panel of the item page: the four slots of the item bar with the
// icon of the item each holds. Slots 3 and 4 are locked until bought (a
// balance equal to the price is enough).
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "shop/loadout.h"

namespace korvalin {

class ListeSelect : public Component {
public:
    static constexpr std::string_view kTypeName = "ListeSelect";

    Ref<Animator> Anim;       // bool "1" opens the panel
    Ref<AudioSource> Audio;   // open and close
    Ref<AudioSource> Audio2;  // slot chosen
    Ref<AudioSource> Audio3;  // slot bought
    int Ja = 0;               // 1 while open
    int Coin = 0;
    std::vector<int> Buy{0, 0};                         // slots 3 and 4 bought
    ObjectRef Button;                                   // the buy button of the locked slot shown
    int Liste = 1;                                      // the lockable slot shown: 1 slot 3, 2 slot 4
    std::vector<int> Preis{100, 200};                   // prices of slots 3 and 4
    Ref<Text> Preise;                                   // the price label
    std::vector<ObjectRef> Kreuz;                       // the lock marks of slots 3 and 4
    std::vector<ObjectRef> Item1, Item2, Item3, Item4;  // per slot: icons by item index 0-9
    std::vector<int> AuswahlI{0, 1, kEmptySlot, kEmptySlot};
    int ItemReplaceID = 0;
    int ItemListe = 1;       // the slot chosen in the panel, 1-4
    ObjectRef ErsterButton;  // slot 1's button (its Image is tinted)

    void Start() override;
    void Auswahl();
    void Liste1() { choose_open_slot(1); }
    void Liste2() { choose_open_slot(2); }
    void Liste3() { choose_lockable_slot(1); }
    void Liste4() { choose_lockable_slot(2); }
    void Buy1();
    void Replace();

private:
    std::vector<ObjectRef>& icons(int slot);
    void show_icon(int slot, int index);
    void show_slots(bool seed);
    void unlock_bought();
    void tint_first(Color color);
    void choose_open_slot(int slot);
    void choose_lockable_slot(int lockable);
};

}  // namespace korvalin
