/*
 * A new weapon model ignores touches until its delay ends, so only a model already armed gives
 * way.
 */
#include "battle/destroy_weapon.h"

#include "battle/tags.h"

namespace korvalin {

void DestroyWeapon::Awake() {
    Ja = 0;
    start_routine(Arm());
}

Routine DestroyWeapon::Arm() {
    co_await wait(kArmDelay);
    Ja = 1;
}

void DestroyWeapon::OnTriggerEnter(GameObject& other) {
    if (Ja == 1 && other.compare_tag(tags::Waffe)) destroy(object());
}

}  // namespace korvalin
