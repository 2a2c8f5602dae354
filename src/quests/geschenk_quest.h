#pragma once
// Places one hidden gift at a random spot below its own object. The gift's
// own pickup component counts it as found.
#include "platform/core/component.h"

namespace korvalin {

class GeschenkQuest : public Component {
public:
    static constexpr std::string_view kTypeName = "GeschenkQuest";

    TemplateRef Geschenk;  // the hidden gift
    ObjectRef Placed;      // the copy placed at this visit

    void Start() override;
};

}  // namespace korvalin
