#pragma once
// The player's item bar in a level: two to four slots, each with the item
// chosen in the shop's loadout. Items are never used up; every use closes
// the bar, and it opens again after a cooldown. Tornado and Komet act at
// once; the others are armed by a slot tap and used on the floor the player
// taps next (an own floor for Heal and Shield, an enemy floor for the rest).
//
// Besides the bar's own state it shows what the player needs to see: the
// ring on the armed slot, the markers over the floors an armed item can be
// used on, and the cooldown filling up while the bar is closed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "progress/tower.h"

namespace korvalin {

// Where the bar's items act when the towers are not a level's. A component on
// the bar's object that implements this finds the opponent's floors and
// plays each use; the bar keeps its slots, arming, closing and cooldown. The
// two-player match uses it to play every use on both devices.
class ItemBarArena {
public:
    virtual ~ItemBarArena() = default;
    // The opponent's floor called `name`, or null.
    virtual GameObject* opponent_floor(const std::string& name) const = 0;
    // Plays a use of `item` on `floor` (an own floor for Heal and Shield, an
    // opponent's floor for the items aimed at one, null for Tornado and
    // Komet). False when it cannot be played now: the item stays armed.
    virtual bool use(int item, GameObject* floor) = 0;

protected:
    ItemBarArena() = default;
    ItemBarArena(const ItemBarArena&) = default;
    ItemBarArena& operator=(const ItemBarArena&) = default;
};

class itemsLevel : public Component {
public:
    static constexpr std::string_view kTypeName = "itemsLevel";
    static constexpr int kSlots = 4;
    static constexpr int kEmpty = 10;                          // an empty slot
    static constexpr int kLastItem = 8;                        // item indices 0-8
    static constexpr int kLayouts = 3;                         // two, three and four slots
    static constexpr int kMarkedFloors = tower::kFloorPlaces;  // floor markers per tower
    static constexpr double kReopenDelay = 1.5;                // added to Zeit after every use
    static constexpr float kOwnFloorDepth = -25;
    static constexpr float kEnemyFloorDepth = -15;
    static constexpr float kGiftDepth = 0;
    static constexpr float kGiftRaise = 15;  // degrees above the straight line to the floor
    static constexpr Vec3 kTornadoStart{0, -2.5f, 0};
    static constexpr Vec3 kKometStart{0, 0, -25};

    // Item indices, shared with the shop and the loadout.
    enum Item { kHeal, kShield, kFreeze, kFire, kPoison, kTornado, kLightning, kKomet, kGeschenk };

    Ref<Animator> anim;                               // the whole bar: trigger "1" plays its closing
    std::vector<ObjectRef> ItemsAusw;                 // the three layouts
    std::vector<ObjectRef> animItem;                  // the layouts' animators: bool "1" shows the slots as ready
    std::vector<int> Selected{0, 1, kEmpty, kEmpty};  // item index of slots 1-4
    Ref<AudioSource> Audio;                           // the bar becomes ready
    Ref<AudioSource> Audio2;                          // the bar closes
    TemplateRef HealObj;
    TemplateRef ShieldObj;
    TemplateRef FreezeObj;
    TemplateRef FireObj;
    TemplateRef PoisonObj;
    TemplateRef LightningObj;
    TemplateRef TornadoObj;
    TemplateRef KometObj;
    TemplateRef GeschenkObj;
    float Zeit = 10;        // the cooldown, seconds
    ObjectRef Ausgewaehlt;  // the floor hit by the last floor tap
    bool Heal = false;      // which item is armed: at most one
    bool Shield = false;
    bool Freeze = false;
    bool Fire = false;
    bool Poison = false;
    bool Lightning = false;
    bool Geschenk = false;
    int Ja = 0;              // 1 once the bar has opened
    bool Auswaehlen = true;  // the bar is ready and takes slot taps
    // What the player sees of it: the markers over his own floors [0] and
    // the enemy's [1], shown while an item for that side is armed, and a
    // pointer ring [2] shown while any floor item is armed; the cooldown's
    // fill, shown while the bar is closed.
    std::vector<ObjectRef> Ziele;
    Ref<Image> Abklingen;

    void Start() override;
    void Update() override;

    void Item1();
    void Item2();
    void Item3();
    void Item4();
    void MeinTurmAuswaehlen(const std::string& name);
    void GegnerTurmAuswaehlen(const std::string& name);
    // Closes the bar and restarts the cooldown without using an item.
    void Item();

    // The guided first battle takes the bar over: it holds `items` (nothing
    // is stored), its charge fills but it does not open by itself, and slot
    // taps and its close control are left to the guide. Present() then
    // shows the slots.
    void Guide(const std::vector<int>& items);
    void Present();

    Routine Wait();

    // What a use creates, for an arena that plays uses itself: the item's
    // copy on `floor` as the bar places it (Heal to Lightning), or the gift
    // thrown from the top piece `top` at `floor`.
    void place(int item, GameObject& floor);
    void throw_gift(const GameObject& top, const GameObject& floor);

    // The item a slot holds now (10 when empty or out of range), for the bar's readers.
    int item_in_slot(int slot) const;
    // The armed item's index, or -1.
    int armed() const;
    // Whether the bar's slots are shown and take taps.
    bool open() const { return Auswaehlen && shown_; }

private:
    bool shown_ = false;        // a layout shows the slots
    bool guided_ = false;       // held by the tutorial's guide
    int armed_slot_ = 0;        // the slot whose item is armed, 1-4, 0 none
    int pending_waits_ = 0;     // Wait runs not yet ended
    double cooldown_from_ = 0;  // game time span of the latest Wait run
    double cooldown_until_ = 0;

    void tap(int slot);
    void arm(bool& flag, int slot);
    void disarm();
    void close();
    void close_display();
    int layout() const;
    void show_layout();
    void show_armed();
    void show_floor_markers();
    void use_at_once(int item, const TemplateRef& what, Vec3 at);
    ItemBarArena* arena() const;
    GameObject* enemy_floor(const std::string& name) const;
    void put(const TemplateRef& what, GameObject& floor, float depth, bool attached);
};

}  // namespace korvalin
