#include "battle/geschenkangriff.h"

namespace korvalin {

void Geschenkangriff::Awake() {
    if (!Bullet) {
        start_routine(Throw());
        return;
    }
    if (!rb) rb = Ref<Body>(object().ref(), object().get<Body>());
    if (rb) rb->AddForce(rotate(Vec2{1, 0}, object().rotation()) * static_cast<float>(speed));
}

Routine Geschenkangriff::Throw() {
    co_await wait(kThrowDelay);
    // The throwing point may have been turned toward the target meanwhile.
    if (!FirePoint) co_return;
    const Vec3 from = FirePoint->position();
    instantiate(Geschenk, {from.x, from.y + kThrowLift, kThrowDepth}, FirePoint->rotation());
}

}  // namespace korvalin
