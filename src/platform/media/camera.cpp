/*
 * Converts camera size to units per pixel and finds the main camera.
 */
#include "platform/media/camera.h"

#include "platform/core/world.h"

namespace korvalin {

namespace {
constexpr float kReferenceHalfHeight = 360;  // pixels: half of the 720-pixel view
}

// Size 5 gives 5 / 360, about 0.014; zero or less counts as 5.
float Camera::units_per_pixel() const { return (size > 0 ? size : 5.0f) / kReferenceHalfHeight; }

const Camera* main_camera(const World& world) {
    const GameObject* o = world.find_with_tag("MainCamera");
    return o ? o->get<Camera>() : nullptr;
}

}  // namespace korvalin
