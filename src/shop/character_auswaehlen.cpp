#include "shop/character_auswaehlen.h"

#include "shell/panel_toggle.h"

namespace korvalin {

void CharacterAuswaehlen::Auswahl() {
    // Any other value of Ja is no known panel state: the toggle leaves it alone.
    if (Ja != 0 && Ja != 1) return;
    toggle_panel(Ja, Anim.get(), Audio.get());
}

}  // namespace korvalin
