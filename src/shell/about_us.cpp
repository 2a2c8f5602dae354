/*
 * Toggles the about panel, with Ja passed along as its open state, and sends the two legal buttons
 * to their pages.
 */
#include "shell/about_us.h"

#include "shell/maker_pages.h"
#include "shell/panel_toggle.h"

namespace korvalin {

void AboutUs::Auswaehlen() { toggle_panel(Ja, Anim.get(), Audio.get()); }
void AboutUs::PrivacyPolicy() { open_maker_page(engine(), pages::PrivacyPolicy); }
void AboutUs::TermsAndConditions() { open_maker_page(engine(), pages::Terms); }

}  // namespace korvalin
