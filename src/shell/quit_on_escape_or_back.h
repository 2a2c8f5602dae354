#pragma once
// Quits the app when the back key (Escape on a desktop) went down this frame.
#include "platform/core/component.h"

namespace korvalin {

class QuitOnEscapeOrBack : public Component {
public:
    static constexpr std::string_view kTypeName = "QuitOnEscapeOrBack";
    void Update() override;
};

}  // namespace korvalin
