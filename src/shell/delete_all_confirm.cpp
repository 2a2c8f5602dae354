#include "shell/delete_all_confirm.h"

#include "shell/audio_helpers.h"

namespace korvalin {

namespace {
void set_shown(const ObjectRef& o, bool shown) {
    if (GameObject* g = o.get()) g->set_active(shown);
}
}  // namespace

void DeleteAllConfirm::Ask() {
    play_if_set(Audio);
    set_shown(DoneNote, false);
    set_shown(Panel, true);
}

void DeleteAllConfirm::Cancel() {
    play_if_set(Audio);
    set_shown(Panel, false);
}

void DeleteAllConfirm::Done() {
    set_shown(Panel, false);
    set_shown(DoneNote, true);
}

}  // namespace korvalin
