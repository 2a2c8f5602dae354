/*
 * Switches between question and done note without erasing anything itself: Ask hides an old note
 * before showing the question, and unset references are skipped.
 */
#include "shell/delete_all_confirm.h"

#include "shell/audio_helpers.h"

namespace korvalin {

void DeleteAllConfirm::Ask() {
    play_if_set(Audio);
    if (DoneNote) DoneNote->set_active(false);
    if (Panel) Panel->set_active(true);
}

void DeleteAllConfirm::Cancel() {
    play_if_set(Audio);
    if (Panel) Panel->set_active(false);
}

void DeleteAllConfirm::Done() {
    if (Panel) Panel->set_active(false);
    if (DoneNote) DoneNote->set_active(true);
}

}  // namespace korvalin
