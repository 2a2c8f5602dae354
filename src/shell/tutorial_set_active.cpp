/*
 * Reads the stored tutorial flag once at scene start, then destroys the overlay if it is set or
 * activates it if not.
 */
#include "shell/tutorial_set_active.h"

#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void TutorialSetActive::Start() {
    read_into(store(), keys::Tutorial, Tutorial);
    GameObject* overlay = TutorialObj.get();
    if (!overlay) return;
    if (Tutorial) destroy(*overlay);
    else overlay->set_active(true);
}

}  // namespace korvalin
