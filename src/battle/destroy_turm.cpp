/*
 * Ja stays 0 until the delay ends, so a fresh model survives the touch that removes an armed one.
 */
#include "battle/destroy_turm.h"

#include "battle/tags.h"

namespace korvalin {

void DestroyTurm::Awake() {
    Ja = 0;
    start_routine(Arm());
}

Routine DestroyTurm::Arm() {
    co_await wait(kArmDelay);
    Ja = 1;
}

void DestroyTurm::OnTriggerEnter(GameObject& other) {
    if (Ja == 1 && other.compare_tag(tags::Tower)) destroy(object());
}

}  // namespace korvalin
