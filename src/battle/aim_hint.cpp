/*
 * Collects the tower slots once at the start, then remembers for good when one has fired and
 * switches the label to match.
 */
#include "battle/aim_hint.h"

#include "battle/level_tuerme.h"
#include "platform/core/engine.h"

namespace korvalin {

void AimHint::Start() {
    world().for_each([&](GameObject& o) {
        if (auto* slot = o.get<LevelTuerme>()) slots_.push_back(Ref<LevelTuerme>(o.ref(), slot));
    });
}

void AimHint::Update() {
    for (const Ref<LevelTuerme>& slot : slots_)
        if (slot && slot->Ja) learned_ = true;
    const bool show = !learned_ && time().scale > 0;
    // Acts on a change alone, and tolerates a missing label.
    if (GameObject* label = Label.get(); label && label->active_self() != show) label->set_active(show);
}

}  // namespace korvalin
