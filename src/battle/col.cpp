#include "battle/col.h"

#include "platform/core/engine.h"
#include "platform/media/camera.h"

namespace korvalin {

void Col::Update() {
    const Camera* camera = main_camera(world());
    if (!camera) return;
    // The pointer is kept in the reference view: origin at the centre, in pixels.
    const Vec2 pointer = engine().services().input.pointer();
    const Vec3 centre = camera->object().position();
    const float units = camera->units_per_pixel();
    const Vec3 here = object().position();
    object().set_position({centre.x + pointer.x * units, centre.y + pointer.y * units, here.z});
}

}  // namespace korvalin
