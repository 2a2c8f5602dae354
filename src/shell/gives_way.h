#pragma once
// An overlay that gives way to a panel: while the panel shows (its
// animator's bool "1"), the overlay's own animator gets bool "1" too, which
// hides it, so the panel is not drawn under it (the guide's pages over a
// level give way to the pause panel). The overlay keeps running meanwhile.
#include "platform/core/component.h"
#include "platform/media/animator.h"

namespace korvalin {

class GivesWay : public Component {
public:
    static constexpr std::string_view kTypeName = "GivesWay";

    Ref<Animator> Panel;  // the panel's animator: bool "1" shows it
    Ref<Animator> Anim;   // the overlay's animator: bool "1" hides it

    void Update() override;
};

}  // namespace korvalin
