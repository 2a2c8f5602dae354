#include "builder/size.h"

#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void Size::Plus() {
    read_into(store(), keys::Geschenke, Geschenke);
    Geschenke = saturating_add(Geschenke, 1);
    store().WriteInt(keys::Geschenke, Geschenke);
    if (Audio) Audio->Play();
    if (Image_) {
        // A picture switched off takes no more taps.
        Image_->visible = false;
        if (GameObject* gift = Image_.object().get())
            if (Button* button = gift->get<Button>()) button->interactable = false;
    }
    if (Particle) Particle->set_active(true);
    if (Schatten) Schatten->set_active(false);
}

}  // namespace korvalin
