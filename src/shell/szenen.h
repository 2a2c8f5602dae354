#pragma once
// The scene buttons: each plays the click and loads its scene at once.
#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class Szenen : public Component {
public:
    static constexpr std::string_view kTypeName = "Szenen";

    Ref<AudioSource> Audio;  // the click

    void Shop();         // the tower builder
    void Menu();         // the main menu
    void Einstellung();  // the settings
    void Online();       // the multiplayer lobby
    void Quit();

private:
    void go(std::string_view scene);
};

}  // namespace korvalin
