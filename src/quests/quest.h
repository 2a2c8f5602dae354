#pragma once
// The quest board: six quest lines side by side, each showing one stage with
// its text, its progress and, once complete, a ready marker through which the
// player collects the stage's coins and moves the line on. The board reads
// progress other parts of the game store (levels, stars, floors, characters,
// items, the streak, gifts) and writes only coins, stages, the streak (when the
// streak stage begins), the Christmas-edition character and the link record.
#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "progress/coins.h"

namespace korvalin {

class Quest : public Component {
public:
    static constexpr std::string_view kTypeName = "Quest";

    std::vector<ObjectRef> CoinText;      // six labels: the stage text of each line
    std::vector<ObjectRef> TextVon;       // six labels: the progress, "3/5"
    std::vector<ObjectRef> Ready;         // six markers, shown while the stage is complete
    std::array<int, 6> Von{};             // progress counters, one per line
    std::vector<ObjectRef> SocialNetork;  // link buttons of stages 1 to 5 of line 4
    Ref<Animator> Anim;                   // the reward pop-up (trigger "1")
    Ref<Animator> Anim2;                  // the pop-up of the Christmas-edition character
    Ref<Text> PlusCoinText;               // the reward in the pop-up, "45$"
    Ref<Coins> CoinScript;                // the main wallet display
    Ref<AudioSource> Open;                // played on every collect
    ObjectRef Ausrufezeichen;             // the exclamation mark on the board's button
    ObjectRef Elfobj;                     // shown when the Christmas-edition character is granted
    std::vector<ObjectRef> CObj;          // hidden at that moment

    int Quest1 = 1, Quest2 = 1, Quest3 = 1, Quest4 = 1, Quest5 = 1, QuestWE = 1;
    int Coin = 0, Stars = 0, Level = 0, Tuerme = 0, Geschenke = 0;
    int Character = 0;         // scratch: purchase state of the character a stage asks for
    bool SocialMedia = false;  // a link of the current stage was pressed during this visit

    void Start() override;

    void Collect1();
    void Collect2();
    void Collect3();
    void Collect4();
    void Collect5();
    void CollectWeihnachtsEdition();

    void Twitter();
    void Insta();
    void Website();
    void Itch();
    void GooglePlay();

private:
    int& stage(int line);
    void load_stage(int line);
    // Shows one line as it stands; true when its current stage is complete.
    bool show_line(int line);
    bool evaluate(int line, int stage, std::string& text, int& target);
    bool material_reached(int material, int floors_needed);
    bool owned(std::string_view key);
    void collect(int line);
    void refresh(int line);
    void grant_christmas_character();
    void link_pressed(std::string_view page);
    void show_link_button(int stage);
    void set_text(const std::vector<ObjectRef>& labels, int line, const std::string& text, int font_size = 0);
    void show(const ObjectRef& object, bool shown);
};

// Opens and closes the quest board.
class QuestAuswaehlen : public Component {
public:
    static constexpr std::string_view kTypeName = "QuestAuswaehlen";

    bool Ja = true;  // the board is closed
    Ref<Animator> Anim;
    Ref<AudioSource> Audio;
    ObjectRef Ausrufezeichen;

    void Auswaehlen();
};

}  // namespace korvalin
