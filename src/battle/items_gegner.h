#pragma once
// The enemy tower's item use. For now only its shared count of the player's
// floors, which the player's slots keep up to date as floors move down.
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class ItemsGegner : public Component {
public:
    static constexpr std::string_view kTypeName = "ItemsGegner";

    // The player's extra floors still standing, shared by every instance and
    // kept across scenes: the enemy aims its floor items at "Tower 1" up to
    // "Tower " + Tuerme. A player's slot that takes over the floor above sets
    // it to its own slot number.
    static int Tuerme;
};

}  // namespace korvalin
