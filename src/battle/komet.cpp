/*
 * A comet ends at its first trigger contact with an opposing floor; without a camera animator from
 * Awake, only the shake is skipped.
 */
#include "battle/komet.h"

#include "battle/tags.h"
#include "platform/core/world.h"

namespace korvalin {

void Komet::Awake() {
    if (GameObject* camera = world().find_with_tag(tags::MainCamera))
        animCam = Ref<Animator>(camera->ref(), camera->get<Animator>());
}

void Komet::OnTriggerEnter(GameObject& other) {
    if (object().destroy_pending()) return;  // already spent on another floor this step
    if (!other.compare_tag(Gegner ? tags::Tower : tags::Gegner)) return;

    if (animCam) animCam->SetTrigger(std::string(tags::ShakeComet));
    const Vec3 at = object().position();
    ExObj = instantiate(Ex, {at.x, at.y, 0}, 0);
    // Without a copy the scaling is skipped, yet the comet is still destroyed.
    if (ExObj) ExObj->local().scale = {Scale_.x, Scale_.y, 0};
    destroy(object());
}

}  // namespace korvalin
