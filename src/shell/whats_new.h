#pragma once
// The what's-new panel: shown on the first visit of its scene only.
#include "platform/core/component.h"

namespace korvalin {

class WhatsNew : public Component {
public:
    static constexpr std::string_view kTypeName = "WhatsNew";

    bool New = false;  // the panel was shown before ("New")
    ObjectRef Obj;     // the panel

    void Start() override;
    void Close();
};

}  // namespace korvalin
