#pragma once
// The Christmas decoration of a level, shown in December and January.
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class Events : public Component {
public:
    static constexpr std::string_view kTypeName = "Events";

    int Month = 0;                         // the local month when the level was made
    std::vector<ObjectRef> WeihnachtsObj;  // hidden as the scene is built

    void Awake() override;

    static bool is_christmas_season(int month) { return month == 12 || month == 1; }
};

}  // namespace korvalin
