#pragma once
// The enemy tower's items, one per level. At random intervals it draws an
// item from its repertoire (enemy item numbers 1 to `Items`) and uses it:
// heal or shield one of its own floors, freeze, burn, poison or strike one of
// the player's floors, or send a tornado or a meteor shower.
//
// Each frame it also keeps the enemy floors' names gapless while floors fall
// ("GegnerTurm1" at the bottom up to "GegnerTurm" + Towers): the floors above
// a fallen one take the names one lower, their gunners are told to re-aim,
// and the new bottom floor's weapon goes to its fixed place. When the last
// enemy floor falls, the component removes itself (with its object).
//
// The player's floors its items aim at are counted per game
// (enemy_item_targets.h), not per instance.
#include <array>
#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class ItemsGegner : public Component {
public:
    static constexpr std::string_view kTypeName = "ItemsGegner";
    static constexpr int kMaxFloors = 5;
    static constexpr int kFullRepertoire = 8;
    static constexpr int kExtraDelays = 5;  // 0 to 4 whole seconds on top of the base delay
    static constexpr float kOwnFloorDepth = -15;
    static constexpr float kPlayerFloorDepth = -25;
    static constexpr Vec3 kFieldCentre{0, 0, -25};  // where the tornado and the meteors start

    // Enemy item numbers.
    enum Item { kHeal = 1, kShield, kFreeze, kFire, kPoison, kTornado, kLightning, kMeteorit };

    float time = 10;  // base delay between two uses; from the first cycle on, the delay of the current wait
    int Items = 0;    // the repertoire: enemy items 1 to Items (8 is every item)
    int Towers = 0;   // enemy floors still standing
    TemplateRef Heal;
    TemplateRef Shield;
    TemplateRef Fire;
    TemplateRef Freeze;
    TemplateRef Poison;
    TemplateRef Tornado;
    TemplateRef Lightning;
    TemplateRef Meteorit;
    ObjectRef HealObj;  // the copies created last
    ObjectRef ShieldObj;
    ObjectRef FireObj;
    ObjectRef FreezeObj;
    ObjectRef PoisonObj;
    bool Ja = true;    // the item loop runs while true
    ObjectRef Tower;   // the floor found for the last item
    ObjectRef Waffe0;  // the weapon the bookkeeping moved last
    // Where the new bottom floor's weapon sits, relative to the floor: on a
    // floor model with a "Tag" child, and on one without.
    Vec3 WaffeOrt{-3.07f, -1.61f, -2};
    Vec3 WaffeOrtOhneTag{-3.07f, -1.61f, -2};

    void Start() override;
    void Update() override;

    Routine Auswaehlen();
    // Close the gap left by enemy floor 1, 2, 3 or 4.
    void GegnerTurm1();
    void GegnerTurm2();
    void GegnerTurm3();
    void GegnerTurm4();

private:
    float time_ = 0;  // the base delay

    void use(int item);
    // A copy of `what` on the floor named `name`; nothing when no floor bears it.
    ObjectRef put_on_floor(const TemplateRef& what, const std::string& name, float depth, bool attached);
    // Floors from `from` + 1 up to the top take the name one lower.
    void move_names_down(int from);
    void place_bottom_weapon();
    bool missing(int floor) const;

    // The floors' names, made once, and the floor each was last found as:
    // the bookkeeping asks for every floor every frame.
    std::array<std::string, kMaxFloors> floor_names_ = enemy_floor_names();
    mutable std::array<ObjectRef, kMaxFloors> floors_seen_;
    static std::array<std::string, kMaxFloors> enemy_floor_names();
};

}  // namespace korvalin
