#pragma once
// The gift attack in its two roles: the thrower releases one gift 0.2 s after
// its creation; the gift itself flies off with one push along its right axis.
// The gift's damage comes from its tag.
#include <string_view>

#include "platform/core/component.h"
#include "platform/physics/body.h"

namespace korvalin {

class Geschenkangriff : public Component {
public:
    static constexpr std::string_view kTypeName = "Geschenkangriff";
    static constexpr double kThrowDelay = 0.2;
    static constexpr float kThrowDepth = -10;
    static constexpr float kThrowLift = 0.5f;  // the gift appears this far above the throwing point

    Ref<Body> rb;
    int speed = 0;         // size of the launch push
    TemplateRef Geschenk;  // the gift projectile
    ObjectRef FirePoint;   // where the gift is thrown from
    bool Bullet = false;   // this object is the gift rather than the thrower

    void Awake() override;

private:
    Routine Throw();
};

}  // namespace korvalin
