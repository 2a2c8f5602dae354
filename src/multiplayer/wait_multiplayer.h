#pragma once
// The match scene's pause: entered with fewer than two players, the match
// stands still behind the waiting panel; one second of real time after both
// are present it runs.
#include "platform/core/component.h"

namespace korvalin {

class WaitMultiplayer : public Component {
public:
    static constexpr std::string_view kTypeName = "WaitMultiplayer";
    static constexpr double kStartDelay = 1;  // seconds of real time

    ObjectRef Wait;  // the waiting panel

    void Awake() override;
    void Update() override;
    // Leaving the match while it waits does not leave the next scene frozen.
    void OnDestroy() override;
    Routine StartLevel();
};

}  // namespace korvalin
