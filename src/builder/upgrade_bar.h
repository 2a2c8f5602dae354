#pragma once
// A stand-alone upgrade bar: each press adds a fifth to its fill and saves it
// under "Fillamount" + ID. It has no price and no cap; a fill above 1 shows full.
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

class Upgrade : public Component {
public:
    static constexpr std::string_view kTypeName = "Upgrade";
    static constexpr float kStep = 0.2f;

    Ref<Image> imageComp;
    float fill = 0;
    int ID = 0;

    void Start() override;
    void Upgrade_();
};

}  // namespace korvalin
