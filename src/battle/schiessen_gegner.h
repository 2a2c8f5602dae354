#pragma once
// An enemy gunner: the weapon on a floor of the enemy tower. It draws one of
// the player's floors ("Tower 1" … "Tower " + (Tuerme + 1)), turns toward it
// and fires a copy of its projectile at every interval while that floor
// stands under that name. A lost target lowers its count of the player's
// floors and it draws again; every 5 to 29 s it changes target on its own.
// Freeze objects hold its shots while they touch it; each touching current
// makes it shoot four times slower.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/line.h"

namespace korvalin {

struct ComponentBlueprint;

class SchießenGegner : public Component {
public:
    static constexpr std::string_view kTypeName = "SchießenGegner";
    static constexpr double kFirstWait = 0.66;  // before the first draw, and after a lost target
    static constexpr double kAimWait = 0.5;     // between the first draw and its look-up
    static constexpr double kCheckWait = 0.6;   // after Check()
    static constexpr int kChangeMin = 5;        // target-change delay: 5 to 29 whole seconds
    static constexpr int kChangeMaxExclusive = 30;
    static constexpr float kJitterBelow = 0.25f;  // Shoottime jitter at scene start
    static constexpr float kJitterAbove = 0.2f;
    static constexpr float kShotDepth = 1;
    static constexpr float kFlashDepth = -5;

    int Tuerme = 0;         // the player's extra floors as this gunner counts them
    int Wait_ = 0;          // the last drawn target-change delay, seconds
    ObjectRef Target;       // the player's floor aimed at
    ObjectRef FirePoint;    // the muzzle
    ObjectRef Waffedrehen;  // the turning part
    TemplateRef Muni;       // the projectile
    float Shoottime = 1;    // seconds between shots
    bool Laser = false;
    float Shoottime2 = 0;   // the interval in force before the first current
    int Blitz = 0;          // currents touching the gunner
    int Target_ = 0;        // the floor number last drawn
    bool Ja = true;         // active; the routines end when false
    bool Shootbool = true;  // false while a freeze object touches the gunner
    Ref<Line> linerenderer;
    RoutineHandle co;      // the running shooting routine
    TemplateRef Particle;  // the muzzle flash
    ObjectRef LaserObj;    // the beam's object

    void Start() override;
    void OnTriggerEnter(GameObject& other) override;
    void OnTriggerExit(GameObject& other) override;

    // Re-aims at once and restarts shooting (a floor of the enemy tower fell
    // and this gunner's floor took a lower name).
    void Check();
    // Draws again; on a miss lowers Tuerme and draws once more.
    void Check2();
    void Stop();
    void Start_();

    // A gunner without a projectile or without a muzzle is refused at load.
    static std::optional<std::string> validate(const ComponentBlueprint& blueprint);

private:
    Routine Shoot();
    Routine Change();
    Routine CheckRoutine();

    void draw_target();
    GameObject* look_up_target() const;
    void aim();
    void show_beam(bool shown);
    bool target_holds() const;
    void fire();
};

}  // namespace korvalin
