#pragma once
// The sensor at the foot of a tower in the match. On the device of the
// tower's owner, his top piece landing on it ends the match: he has lost.
// On the other device it does nothing: the owner's device decides his
// tower's fall and sends the result.
#include "platform/core/component.h"

namespace korvalin {

class MatchSensor : public Component {
public:
    static constexpr std::string_view kTypeName = "MatchSensor";

    int Owner = 1;    // the actor whose tower stands above
    ObjectRef Match;  // the object with the match's end (MatchMultiplayer)

    void OnTriggerEnter(GameObject& other) override;
};

}  // namespace korvalin
