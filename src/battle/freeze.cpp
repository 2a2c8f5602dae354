#include "battle/freeze.h"

#include "battle/tags.h"

namespace korvalin {

void Freeze::Awake() {
    Collider = true;
    start_routine(EndGuard());
}

Routine Freeze::EndGuard() {
    co_await wait(kGuard);
    Collider = false;
}

// The step in which the touch begins counts as a touching step too.
void Freeze::OnTriggerEnter(GameObject& other) { remove_if_doubled(other); }
void Freeze::OnTriggerStay(GameObject& other) { remove_if_doubled(other); }

void Freeze::remove_if_doubled(const GameObject& other) {
    if (Collider && other.compare_tag(tags::Freeze) && !object().destroy_pending()) destroy(object());
}

}  // namespace korvalin
