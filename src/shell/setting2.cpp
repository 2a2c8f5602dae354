/*
 * Finds the music sources first, then reads both volumes over the field values and applies them,
 * so a key not yet stored leaves the field's value in force.
 */
#include "shell/setting2.h"

#include "platform/core/engine.h"
#include "progress/keys.h"
#include "shell/stored_volume.h"

namespace korvalin {

void Setting2::Start() {
    const MusicSources sources = find_music_sources(world());
    Musik = sources.menu;
    Musik2 = sources.battle;
    read_volume(store(), log(), keys::Volume, vol);
    read_volume(store(), log(), keys::MusicVol, MusicVol);
    set_volume_if_set(Musik, MusicVol);
    set_volume_if_set(Musik2, MusicVol);
    engine().services().app.set_master_volume(vol);
}

}  // namespace korvalin
