#pragma once
// Night scenery by the device's clock: from 22:00 to 06:59 all year, and from
// 19:00 in the darker months (January to April, September to December), the
// level shows its night version instead of its day version.
#include "platform/core/component.h"

namespace korvalin {

class EnviromentTime : public Component {
public:
    static constexpr std::string_view kTypeName = "EnviromentTime";

    ObjectRef Night;  // hidden as the scene is built
    ObjectRef Day;    // shown as the scene is built

    void Start() override;

    static bool is_night(int hour, int month);
};

}  // namespace korvalin
