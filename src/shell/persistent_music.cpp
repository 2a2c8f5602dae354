#include "shell/persistent_music.h"

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/audio_helpers.h"
#include "shell/scene_names.h"

namespace korvalin {

void PersistentMusic::Awake() {
    // There is one manager per run. A second one (the launch scene entered
    // again) removes itself before it plays anything.
    for (GameObject* other : world().find_all_with_tag(object().tag())) {
        if (other == &object()) continue;
        if (auto* first = other->get<PersistentMusic>(); first && !first->duplicate_) {
            duplicate_ = true;
            if (Audio) Audio->Stop();
            destroy(object());
            return;
        }
    }
    object().set_survives_scene_load(true);
    read_into(store(), keys::Tutorial, Tutorial);
}

void PersistentMusic::Update() {
    if (duplicate_) return;
    const bool menu = scenes::is_menu_scene(engine().scenes().active_name());
    if (Ja == 1 && menu) {
        if (Audio) start_or_resume(*Audio);
        pause_if_set(Audio2);
        Ja = 0;
        paused_in_battle_ = false;
    } else if (!menu && !Tutorial) {
        // Before the tutorial is done, battle scenes run without menu music.
        pause_if_set(Audio);
        paused_in_battle_ = true;
    } else if (menu && paused_in_battle_) {
        // Back from such a scene no battle music was asked for, so Ja is 0;
        // the menu music still comes back on the first menu frame.
        if (Audio) start_or_resume(*Audio);
        paused_in_battle_ = false;
    }
}

void PersistentMusic::Play() {
    if (!Tutorial) return;
    pause_if_set(Audio);
    Ja = 1;
    start_routine(BattleMusic());
}

void PersistentMusic::Play2() { start_battle_music(); }

void PersistentMusic::Musik2() { start_battle_music(); }

void PersistentMusic::Musik() {
    pause_if_set(Audio2);
    if (Audio) start_or_resume(*Audio);
    Ja = 0;
}

void PersistentMusic::start_battle_music() {
    pause_if_set(Audio);
    Tutorial = true;
    Ja = 1;
    start_routine(BattleMusic());
}

Routine PersistentMusic::BattleMusic() {
    co_await wait(kBattleMusicDelay);
    // Back in a menu within the second, the menu music is on again and the
    // battle music is no longer wanted.
    if (Ja == 1 && Audio2) start_or_resume(*Audio2);
}

}  // namespace korvalin
