/*
 * Arms the model through a timed routine; a contact that begins before Ja is 1 is dropped, not
 * remembered.
 */
#include "battle/model_replacement.h"

namespace korvalin {

void ModelReplacement::Awake() {
    Ja = 0;
    start_routine(Arm());
}

Routine ModelReplacement::Arm() {
    co_await wait(kArmDelay);
    Ja = 1;
}

void ModelReplacement::OnTriggerEnter(GameObject& other) {
    if (Ja == 1 && other.compare_tag(replaced_by_)) destroy(object());
}

}  // namespace korvalin
