/*
 * Shows a level's saved stars and lock state once at start, and loads that level's scene on
 * request unless it is locked.
 */
#include "battle/levels.h"

#include "battle/object_names.h"
#include "platform/core/engine.h"
#include "platform/media/controls.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/audio_helpers.h"
#include "shell/scene_names.h"

namespace korvalin {

void Levels::Start() {
    read_into(store(), keys::Stars(LevelID), StarsInt);
    read_into(store(), keys::Level, Level);
    const bool lock = locked();
    if (lock)
        if (auto* image = object().get<Image>()) image->color = kLockedTint;
    if (GameObject* padlock = object().find_child(names::Padlock)) padlock->set_active(lock);
    // 1 to 3 stars show that many; any other value shows none.
    const int shown = StarsInt >= 1 && StarsInt <= 3 ? StarsInt : 0;
    // With StarsInt 2, entries 0 and 1 are switched on and entry 2 off.
    for (std::size_t i = 0; i < Stars.size(); ++i)
        if (Stars[i]) Stars[i]->set_active(static_cast<int>(i) < shown);
}

void Levels::LoadLevel() {
    // Start only changes how a locked level looks, so the lock must be tested here too.
    if (locked()) return;
    play_if_set(Audio);
    engine().scenes().load(scenes::Level(LevelID));
}

}  // namespace korvalin
