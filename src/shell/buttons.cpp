/*
 * Toggles the links panel, with LinkInt holding its open state.
 */
#include "shell/buttons.h"

#include "shell/panel_toggle.h"

namespace korvalin {

void Buttons::Link() { toggle_panel(LinkInt, Anim.get(), Audio.get()); }

}  // namespace korvalin
