/*
 * Binds each button of the links panel to one page key, leaving the address lookup, the failures
 * and the browser to open_maker_page.
 */
#include "shell/links.h"

#include "shell/maker_pages.h"

namespace korvalin {

void Links::Twitter() { open_maker_page(engine(), pages::Twitter); }
void Links::Insta() { open_maker_page(engine(), pages::Instagram); }
void Links::Website() { open_maker_page(engine(), pages::Website); }
void Links::Itch() { open_maker_page(engine(), pages::Itch); }
void Links::GooglePlay() { open_maker_page(engine(), pages::GooglePlay); }

}  // namespace korvalin
