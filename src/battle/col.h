#pragma once
// A pointer follower: each frame its object moves to the world point under
// the pointer, as the main camera sees it.
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class Col : public Component {
public:
    static constexpr std::string_view kTypeName = "Col";

    void Update() override;
};

}  // namespace korvalin
