#pragma once
// The guided first battle: fourteen instruction pages over the first level.
// Some pages move on by themselves after fixed waits, others when the player
// taps their control; meanwhile scripted shots, two fires, a heal and a
// tornado are staged, and the guided floor is kept at full strength so it
// cannot fall. The last page's control stores that the tutorial is done,
// switches to the battle music and loads the level again without the pages.
#include <vector>

#include "battle/health.h"
#include "battle/items_level.h"
#include "battle/schiessen_gegner.h"
#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/controls.h"

namespace korvalin {

class Tutorial : public Component {
public:
    static constexpr std::string_view kTypeName = "Tutorial";
    static constexpr int kPages = 14;
    static constexpr double kFirstPage = 3.5;       // page 0 -> 1
    static constexpr double kShotInterval = 1.25;   // the scripted shots
    static constexpr double kGunnerBack = 1;        // after the shoot tap: the enemy fires again
    static constexpr double kFireComes = 5;         // then page 4 and the first fire
    static constexpr double kItemsShown = 5;        // then page 5 and the item bar
    static constexpr double kItemsExplained = 4.5;  // then page 6
    static constexpr double kTornadoWatched = 5;    // after the tornado: page 12
    static constexpr double kLastWords = 4;         // then page 13
    static constexpr float kShotDepth = 1, kFlashDepth = -20;

    int Seite = 0;                  // the page shown (for tools; the sequence does not read it)
    std::vector<ObjectRef> Seiten;  // pages 0 to 13
    ObjectRef Highlight;            // shown on page 2
    Ref<SchießenGegner> Waffe;      // the enemy gunner held back and let go
    TemplateRef Muni;               // the scripted shots
    ObjectRef FirePoint;            // where they start, and their direction
    TemplateRef Particle;           // the muzzle flash
    TemplateRef Fire;
    Ref<Animator> Anim;  // switched off when the item bar is ready
    Ref<Image> Fill;     // the item bar's charge, filled then
    ObjectRef Item2;     // the item controls, shown then
    // The level's item bar: held by the guide with the three items its pages
    // explain, and shown when they get there.
    Ref<itemsLevel> Bar;
    std::vector<int> BarItems{itemsLevel::kHeal, itemsLevel::kFire, itemsLevel::kTornado, itemsLevel::kEmpty};
    TemplateRef Heal;
    TemplateRef Fire2;
    TemplateRef Tornado;
    ObjectRef Zwei_;           // removed at scene start
    Ref<Animator> Anim_;       // bool "1" set when the tornado comes
    Ref<Health> HealthScript;  // the guided floor
    // Where the staged copies appear (z is their depth).
    Vec3 FireAt{13, -8, -5};
    Vec3 HealAt{-13, -8, -15};
    Vec3 Fire2At{12, -7, -5};
    Vec3 TornadoAt{itemsLevel::kTornadoStart.x, itemsLevel::kTornadoStart.y, -5};

    void Start() override;

    void Auswaehlen();  // page 1 -> 2: the player chose a floor
    void Schießen();    // page 2 -> 3: the player aimed; the shooting and the timed part start
    void Item1();       // page 6 -> 7
    void Item1b();      // the heal; page 7 -> 8
    void Item2_();      // page 8 -> 9
    void Item2b();      // the second fire; page 9 -> 10
    void Item3();       // the tornado; page 10 -> 11, later 12 and 13
    void Start_();      // the tutorial is done: on to the real battle

private:
    bool Ja = true;  // the scripted shooting goes on
    RoutineHandle co;

    void turn(int from, int to);
    void add_health();
    void stage(const TemplateRef& what, Vec3 at);
    Routine Eins();
    Routine Shoot();
    Routine Drei();
    Routine Elf();
};

}  // namespace korvalin
