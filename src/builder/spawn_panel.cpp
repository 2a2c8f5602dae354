/*
 * Passes button presses on to the Spawn components behind Slots, looked up afresh at each press.
 * The floor and selection buttons hold one slot back by its ID and call it after the rest.
 */
#include "builder/spawn_panel.h"

#include "builder/spawn.h"

namespace korvalin {

// Empty references and objects without a Spawn are left out, so the result can be shorter than
// Slots.
std::vector<Spawn*> SpawnPanel::slots() const {
    std::vector<Spawn*> out;
    for (const ObjectRef& ref : Slots)
        if (GameObject* o = ref.get())
            if (Spawn* s = o->get<Spawn>()) out.push_back(s);
    return out;
}

void SpawnPanel::neueEtage() {
    const std::vector<Spawn*> all = slots();
    if (all.empty()) return;
    // The copies of the floor count are equal; the slot whose number it
    // becomes receives the floor and is called last.
    const int receiving = all.front()->Tuerme + 1;
    Spawn* last = nullptr;
    // With Tuerme 1, slot 2 waits; with Tuerme 4, receiving is 5, no ID from 0 to 4 matches and
    // last stays null.
    for (Spawn* s : all) {
        if (s->ID == receiving && !last) last = s;
        else s->neueEtage();
    }
    if (last) last->neueEtage();
}

void SpawnPanel::Auswaelen(int slot) {
    Spawn* chosen = nullptr;
    for (Spawn* s : slots()) {
        if (s->ID == slot && !chosen) chosen = s;
        else s->Abwaelen();
    }
    // When no ID matches, the loop has called Abwaelen on every slot and none is selected.
    if (chosen) chosen->Auswaelen();
}

void SpawnPanel::Upgrade() {
    each([](Spawn& s) { s.Upgrade(); });
}
void SpawnPanel::Upgrade_1() {
    each([](Spawn& s) { s.Upgrade_1(); });
}
void SpawnPanel::Upgrade_2() {
    each([](Spawn& s) { s.Upgrade_2(); });
}
void SpawnPanel::Upgrade_3() {
    each([](Spawn& s) { s.Upgrade_3(); });
}

}  // namespace korvalin
