/*
 * Sets the velocity once, looking up the body if rb is unset.
 */
#include "battle/meteorit.h"

namespace korvalin {

void Meteorit::Awake() {
    if (!rb) rb = Ref<Body>(object().ref(), object().get<Body>());
    if (rb) rb->set_velocity({Direction, -kFallSpeed});
}

}  // namespace korvalin
