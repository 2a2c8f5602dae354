/*
 * Reads the music volume over the field's value and applies it to Musik.
 */
#include "shell/settings_tut.h"

#include "progress/keys.h"
#include "shell/stored_volume.h"

namespace korvalin {

void SettingsTut::Start() {
    read_volume(store(), log(), keys::MusicVol, MusicVol);
    set_volume_if_set(Musik, MusicVol);
}

}  // namespace korvalin
