/*
 * Runs an enemy gunner as routines that share Target_, Target and Tuerme. Shoot() waits, checks
 * that the target still stands under its drawn name, and fires or searches again; Change()
 * switches targets at random intervals beside it. Check() interrupts the shooting, re-aims and
 * lets CheckRoutine() begin it anew. Misses lower Tuerme, which narrows the next draw.
 */
#include "battle/schiessen_gegner.h"

#include "battle/aiming.h"
#include "battle/object_names.h"
#include "battle/weapon_slowdown.h"
#include "platform/core/blueprint.h"
#include "platform/core/engine.h"
#include "progress/saved_tower.h"

namespace korvalin {

// With Shoottime 1 the jitter gives an interval between 0.75 and 1.2 s. It is settled before
// Shoot() starts, which reads it for each wait.
void SchießenGegner::Start() {
    // A tampered save may hold any number; the player's slots report it (LevelTuerme).
    if (engine().has_store()) Tuerme = SavedTower(store()).floors().or_keep(Tuerme);
    // Gunners of one tower do not fire in step.
    Shoottime = random().range(Shoottime - kJitterBelow, Shoottime + kJitterAbove);
    co = start_routine(Shoot());
    start_routine(Change());
}

// --- targets ---

void SchießenGegner::draw_target() { Target_ = random().range(1, Tuerme + 2); }

// The draw's upper bound is exclusive: Tuerme 3 gives floors 1 to 4. The result is null when no
// object bears the drawn name.
GameObject* SchießenGegner::look_up_target() const { return world().find(names::PlayerFloor(Target_)); }

void SchießenGegner::aim() {
    GameObject* target = Target.get();
    if (!target) return;
    if (GameObject* turning = Waffedrehen.get()) aiming::turn_toward(*turning, *target);
    GameObject* muzzle = FirePoint.get();
    if (Laser && linerenderer && muzzle) {
        aiming::beam_from(*linerenderer, *muzzle);
        aiming::beam_to(*linerenderer, *target);
    }
}

void SchießenGegner::show_beam(bool shown) {
    if (GameObject* beam = LaserObj.get()) beam->set_active(shown);
}

bool SchießenGegner::target_holds() const {
    // The floor may have fallen, or the floors above it may have moved down
    // so that another floor now bears the drawn name.
    GameObject* target = Target.get();
    return target && look_up_target() == target;
}

void SchießenGegner::Check2() {
    draw_target();
    Target = look_up_target();
    // The count drops only on the first miss here. After a second one Target stays empty, so the
    // next target_holds() in Shoot() fails and the search goes on there.
    if (!Target) {
        Tuerme -= 1;
        draw_target();
        Target = look_up_target();
        if (!Target) {
            if (Laser) show_beam(false);
            return;
        }
    }
    aim();
}

// --- shooting ---

void SchießenGegner::fire() {
    GameObject* muzzle = FirePoint.get();
    if (!muzzle) return;
    // Only x, y and the rotation come from the muzzle; fixed depths replace its z for shot and
    // flash.
    const Vec3 at = muzzle->position();
    const float rotation = muzzle->rotation();
    instantiate(Muni, {at.x, at.y, kShotDepth}, rotation);
    if (Particle) instantiate(Particle, {at.x, at.y, kFlashDepth}, rotation);
}

Routine SchießenGegner::Shoot() {
    co_await wait(kFirstWait);
    draw_target();
    co_await wait(kAimWait);
    Target = look_up_target();
    if (Target) {
        aim();
        if (Laser) show_beam(true);
        else Check2();
    }
    while (Ja) {
        co_await wait(Shoottime);  // read anew each cycle: currents change it
        if (target_holds()) {
            if (Shootbool) fire();  // frozen: the rhythm goes on without shots
            continue;
        }
        // Say Tuerme was 3: it becomes 2 and the draw covers floors 1 to 3. On a miss Check2()
        // draws from 1 to 3 once more, and only a further miss lowers it to 1.
        Tuerme -= 1;
        if (Laser) show_beam(false);
        co_await wait(kFirstWait);
        draw_target();
        Target = look_up_target();
        if (Target) {
            aim();
            if (Laser) show_beam(true);
        } else {
            Check2();
        }
    }
}

// Its handle is not kept, so stop_routine(co) leaves it running; it ends when its loop test finds
// Ja false. Target_ and Target are renewed with no wait between them, so target_holds() in Shoot()
// compares a matching pair.
Routine SchießenGegner::Change() {
    while (Ja) {
        Wait_ = random().range(kChangeMin, kChangeMaxExclusive);
        co_await wait(Wait_);
        draw_target();
        Target = look_up_target();
        if (Target) {
            aim();
        } else {
            Tuerme -= 1;
            Check2();
        }
    }
}

void SchießenGegner::Check() {
    draw_target();
    // CheckRoutine() starts a new shooting routine; left running, the old one would fire beside
    // it.
    stop_routine(co);
    if (GameObject* found = look_up_target()) {
        Target = found;
    } else {
        Tuerme -= 1;
        Check2();
    }
    start_routine(CheckRoutine());
}

Routine SchießenGegner::CheckRoutine() {
    if (Laser) show_beam(false);
    co_await wait(kCheckWait);
    if (Target) {
        aim();
        if (Laser) show_beam(true);
    } else {
        Check2();
    }
    // Shoot() begins with its own waits and draw, so with Shoottime 1 the first shot comes no
    // sooner than 0.6 + 0.66 + 0.5 + 1 = 2.76 s after Check().
    co = start_routine(Shoot());
}

void SchießenGegner::Stop() {
    stop_routine(co);
    Ja = false;
}

void SchießenGegner::Start_() {
    Ja = true;
    co = start_routine(Shoot());
}

// --- freeze and current contacts ---

void SchießenGegner::OnTriggerEnter(GameObject& other) {
    // Two currents take an interval of 1 s to 4 and then 16; it stays 16 when one ends and returns
    // to 1 with the last.
    WeaponSlowdown(Shootbool, Shoottime, Shoottime2, Blitz).contact_begins(other);
}

void SchießenGegner::OnTriggerExit(GameObject& other) {
    WeaponSlowdown(Shootbool, Shoottime, Shoottime2, Blitz).contact_ends(other);
}

std::optional<std::string> SchießenGegner::validate(const ComponentBlueprint& blueprint) {
    // A field missing from the blueprint leaves its flag false and is refused like an empty one.
    bool has_projectile = false, has_muzzle = false;
    for (const auto& f : blueprint.fields) {
        if (f.field->name == "Muni") {
            const auto* t = std::get_if<TemplateRef>(&f.value);
            has_projectile = t && *t;
        }
        if (f.field->name == "FirePoint") has_muzzle = !f.targets.empty() && f.targets.front() != nullptr;
    }
    if (!has_projectile) return "a gunner needs a projectile template (Muni)";
    if (!has_muzzle) return "a gunner needs a muzzle (FirePoint)";
    return std::nullopt;
}

}  // namespace korvalin
