#pragma once
// A selectable highlight: its own animator's bool "1" shows the selection.
#include "platform/core/component.h"
#include "platform/media/animator.h"

namespace korvalin {

class Auswählen : public Component {
public:
    static constexpr std::string_view kTypeName = "Auswählen";

    Ref<Animator> Anim;    // taken from the object at scene start
    bool Auswahl = false;  // selected

    void Start() override;
    void Auswaelen();  // select
    void Abwaelen();   // deselect

private:
    void select(bool selected);
};

}  // namespace korvalin
