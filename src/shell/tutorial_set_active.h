#pragma once
// Shows the tutorial's pages to a player who has not finished it, and
// removes them for everyone else.
#include "platform/core/component.h"

namespace korvalin {

class TutorialSetActive : public Component {
public:
    static constexpr std::string_view kTypeName = "TutorialSetActive";

    ObjectRef TutorialObj;  // the whole tutorial, hidden as the scene is built

    void Start() override;

private:
    bool Tutorial = false;
};

}  // namespace korvalin
