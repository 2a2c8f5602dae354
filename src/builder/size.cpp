#include "builder/size.h"

#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void Size::Plus() {
    read_into(store(), keys::Geschenke, Geschenke);
    Geschenke = saturating_add(Geschenke, 1);
    store().WriteInt(keys::Geschenke, Geschenke);
    if (Audio) Audio->Play();
    // The picture goes, with whatever it is drawn of and the button on it.
    if (Image_) {
        Image_->visible = false;
        if (GameObject* picture = Image_.object().get()) picture->set_active(false);
    }
    if (Particle) Particle->set_active(true);
    if (Schatten) Schatten->set_active(false);
}

}  // namespace korvalin
