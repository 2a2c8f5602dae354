/*
 * Marks the object as selected or not through its own Animator; Auswahl is updated even when no
 * animator is set.
 */
#include "shell/auswaehlen.h"

#include "shell/panel_toggle.h"

namespace korvalin {

void Auswählen::Start() { Anim = Ref<Animator>(object().ref(), object().get<Animator>()); }

void Auswählen::Auswaelen() { select(true); }
void Auswählen::Abwaelen() { select(false); }

void Auswählen::select(bool selected) {
    if (Anim) Anim->SetBool(kShownParameter, selected);
    Auswahl = selected;
}

}  // namespace korvalin
