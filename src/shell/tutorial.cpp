/*
 * Runs the guided battle as a chain of pages, moved on partly by timers and partly by taps. Start
 * launches Eins, which opens page 1; Auswaehlen and Schießen lead to page 3, where Shoot and Drei
 * run side by side until Drei stops the shots and reaches page 6. The item taps go from 6 to 11,
 * and Elf ends on 13. Each step names its two pages itself, so the steps have to come in this
 * order.
 */
#include "shell/tutorial.h"

#include "battle/tags.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "shell/persistent_music.h"

namespace korvalin {

void Tutorial::Start() {
    if (Waffe) Waffe->Stop();
    start_routine(Eins());
    if (GameObject* z = Zwei_.get()) destroy(*z);
    add_health();
}

void Tutorial::turn(int from, int to) {
    // A number outside Seiten or an unset entry gives null, and that half of the turn is skipped.
    const auto page = [this](int n) -> GameObject* {
        return n >= 0 && n < static_cast<int>(Seiten.size()) ? Seiten[static_cast<std::size_t>(n)].get() : nullptr;
    };
    if (GameObject* p = page(from)) p->set_active(false);
    if (GameObject* p = page(to)) p->set_active(true);
    Seite = to;
}

void Tutorial::add_health() {
    if (HealthScript) HealthScript->AddHealth();
}

void Tutorial::stage(const TemplateRef& what, Vec3 at) {
    if (what) instantiate(what, at);
}

Routine Tutorial::Eins() {
    co_await wait(kFirstPage);
    turn(0, 1);
}

void Tutorial::Auswaehlen() {
    turn(1, 2);
    if (Highlight) Highlight->set_active(true);
}

void Tutorial::Schießen() {
    turn(2, 3);
    if (Highlight) Highlight->set_active(false);
    // Shoot loops as long as Ja holds, so the handle is kept for Drei to stop it.
    co = start_routine(Shoot());
    start_routine(Drei());
}

Routine Tutorial::Shoot() {
    add_health();
    while (Ja) {
        if (GameObject* fp = FirePoint.get()) {
            const Vec3 p = fp->position();
            const float r = fp->rotation();
            if (Muni) instantiate(Muni, {p.x, p.y, kShotDepth}, r);
            if (Particle) instantiate(Particle, {p.x, p.y, kFlashDepth}, r);
        }
        co_await wait(kShotInterval);
    }
}

Routine Tutorial::Drei() {
    co_await wait(kGunnerBack);
    if (Waffe) Waffe->Start_();
    add_health();
    co_await wait(kFireComes);
    turn(3, 4);
    add_health();
    stage(Fire, FireAt);
    co_await wait(kItemsShown);
    if (Waffe) Waffe->Stop();
    turn(4, 5);
    // By now 1 + 5 + 5 = 11 seconds have passed since the tap, about nine shots at 1.25 seconds
    // apart.
    stop_routine(co);
    if (Anim) Anim->enabled = false;
    if (Fill) Fill->fillAmount = 1;
    if (Item2) Item2->set_active(true);
    co_await wait(kItemsExplained);
    turn(5, 6);
}

void Tutorial::Item1() { turn(6, 7); }

void Tutorial::Item1b() {
    add_health();
    stage(Heal, HealAt);
    turn(7, 8);
}

void Tutorial::Item2_() {
    add_health();
    turn(8, 9);
}

void Tutorial::Item2b() {
    add_health();
    stage(Fire2, Fire2At);
    turn(9, 10);
}

void Tutorial::Item3() {
    add_health();
    stage(Tornado, TornadoAt);
    turn(10, 11);
    if (Anim_) Anim_->SetBool("1", true);
    start_routine(Elf());
}

Routine Tutorial::Elf() {
    co_await wait(kTornadoWatched);
    turn(11, 12);
    co_await wait(kLastWords);
    turn(12, 13);
}

void Tutorial::Start_() {
    // Written before the reload, so that code reading the key in the new scene finds it set.
    store().WriteBool(keys::Tutorial, true);
    // The music manager reads the key only in its Awake and outlives the reload, so the running
    // one is told through Play2.
    if (GameObject* music = world().find_with_tag(tags::Audio))
        if (auto* manager = music->get<PersistentMusic>()) manager->Play2();
    engine().scenes().load(engine().scenes().active_index());
}

}  // namespace korvalin
