#pragma once
// The back key (Escape on a desktop) in scenes that do not quit on it: it
// does what a phone's back button does there. `Knoepfe` lists buttons in the
// order they are tried, an open panel's close button before the scene's own
// way back; the back key presses the first one the player could tap now
// (active, not hidden by an animator, interactable).
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class BackKey : public Component {
public:
    static constexpr std::string_view kTypeName = "BackKey";

    std::vector<ObjectRef> Knoepfe;

    void Update() override;
};

}  // namespace korvalin
