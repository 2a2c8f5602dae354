/*
 * Shows the panel while the stored flag is unset and stores the flag at once, so leaving without
 * Close still counts as seen.
 */
#include "shell/whats_new.h"

#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void WhatsNew::Start() {
    read_into(store(), keys::New, New);
    if (New) return;
    if (Obj) Obj->set_active(true);
    store().WriteBool(keys::New, true);
}

void WhatsNew::Close() {
    if (Obj) Obj->set_active(false);
}

}  // namespace korvalin
