#pragma once
// The world camera's settings, on the object tagged "MainCamera": the
// object's position is the centre of the view and `size` is half the view's
// height in world units (the width follows from the 16:9 view). The window
// layer clears the view with `background` before drawing the world.
#include "platform/core/component.h"

namespace korvalin {

inline constexpr Color kDefaultCameraBackground{30, 36, 52, 255};

class Camera : public Component {
public:
    static constexpr std::string_view kTypeName = "Camera";

    float size = 5;
    Color background = kDefaultCameraBackground;

    // World units covered by one pixel of the 1280 x 720 reference view.
    float units_per_pixel() const;
};

// The camera of the object tagged "MainCamera", if there is one.
const Camera* main_camera(const World& world);

}  // namespace korvalin
