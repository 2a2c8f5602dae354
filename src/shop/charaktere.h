#pragma once
// The character page: eleven characters, each previewed on its card, bought
// once for coins when the star total has reached its threshold, and selected
// at no cost when owned. Exactly one owned character is selected; it is
// stored in "Character" and its state key holds 1, every other owned one 2.
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"
#include "shop/character_table.h"

namespace korvalin {

class Charaktere : public Component {
public:
    static constexpr std::string_view kTypeName = "Charaktere";
    // Entries of a character's control triplet.
    static constexpr int kBuyControl = 0;
    static constexpr int kSelectedMarker = 1;
    static constexpr int kSelectControl = 2;

    std::vector<ObjectRef> Characters;     // the cards, entry character - 1
    int Character = 1;                     // the selected character, 1 to 11
    Ref<AudioSource> Audio;                // every preview
    std::vector<ObjectRef> CharacterIcon;  // the small icons; only the selected one is shown
    std::vector<ObjectRef> Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button7bWE, Button8, Button9,
        Button10;  // per character: buy control, selected marker, select control
    int B1 = 0, B2 = 0, B3 = 0, B4 = 0, B5 = 0, B6 = 0, B7 = 0, B7WE = 0, B8 = 0, B9 = 0, B10 = 0;
    int Coins = 0;                       // the balance, re-read before a purchase
    int Star = 0;                        // the star total, read at scene start
    std::vector<ObjectRef> ImageButton;  // the list entries (their Image is tinted)
    Ref<AudioSource> Buy;
    Ref<AudioSource> Select;
    // Lock marks of the list entries, entry character - 1: shown while the
    // star total is below a character's threshold and it is not owned.
    std::vector<ObjectRef> Schloss;

    void Start() override;

    void preview(int character);
    void buy(int character);     // 2 to 11
    void select(int character);  // 1 to 11

    template <int C>
    void CharacterN() {
        preview(C);
    }
    template <int C>
    void BuyCharacterN() {
        buy(C);
    }
    template <int C>
    void SelectCharacterN() {
        select(C);
    }

    int& state(int character);                       // B1 ... B10, B7WE
    std::vector<ObjectRef>& triplet(int character);  // Button1 ... Button10, Button7bWE

private:
    void show_control(int character, int entry, bool shown);
    void tint_entry(int character, Color color);
    void show_only_icon(int character);
    void idle_the_others(int character);
    void show_affordability();
};

}  // namespace korvalin
