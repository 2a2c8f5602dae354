#pragma once
// The level's first hint, "Tap one of your floors, then tap an enemy floor":
// shown until one of the player's floors shoots at an enemy floor, and never
// while the game stands still (paused, or frozen behind the end panel).
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class LevelTuerme;

class AimHint : public Component {
public:
    static constexpr std::string_view kTypeName = "AimHint";

    ObjectRef Label;  // what the hint draws; shown and hidden here

    void Start() override;
    void Update() override;

private:
    std::vector<Ref<LevelTuerme>> slots_;  // the player's tower slots
    bool learned_ = false;                 // a floor has shot: the hint has done its job
};

}  // namespace korvalin
