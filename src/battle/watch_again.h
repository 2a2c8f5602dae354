#pragma once
// The end panels' "Watch again" button (a level's and the match's): shown
// while a replay of the level or match just played is kept (its object's
// animator hides it otherwise, so the scene's objects stay as a replay of it
// recorded them); a tap plays it.
#include "platform/core/component.h"

namespace korvalin {

class WatchAgain : public Component {
public:
    static constexpr std::string_view kTypeName = "WatchAgain";

    void Update() override;
    void Watch();
};

}  // namespace korvalin
