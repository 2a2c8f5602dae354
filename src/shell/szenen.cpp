/*
 * The scene buttons differ only in the name they pass to go; Quit plays the same click but ends
 * the app instead of loading a scene.
 */
#include "shell/szenen.h"

#include "platform/core/engine.h"
#include "shell/audio_helpers.h"
#include "shell/scene_names.h"

namespace korvalin {

void Szenen::Shop() { go(scenes::Builder); }
void Szenen::Menu() { go(scenes::Menu); }
void Szenen::Einstellung() { go(scenes::Settings); }
void Szenen::Online() { go(scenes::Lobby); }

void Szenen::Quit() {
    play_if_set(Audio);
    engine().services().app.quit();
}

void Szenen::go(std::string_view scene) {
    play_if_set(Audio);
    engine().scenes().load(std::string(scene));
}

}  // namespace korvalin
