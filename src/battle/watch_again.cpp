/*
 * Shows the button each frame only while the theatre holds a replay; Watch() asks again itself, so
 * a tap without a theatre or kept replay does nothing.
 */
#include "battle/watch_again.h"

#include "battle/replay_theatre.h"
#include "platform/core/engine.h"
#include "platform/media/animator.h"

namespace korvalin {

void WatchAgain::Update() {
    const ReplayTheatre* theatre = replay_theatre(engine().services());
    if (auto* anim = object().get<Animator>()) anim->state = theatre && theatre->can_watch_again() ? "Shown" : "Hidden";
}

void WatchAgain::Watch() {
    if (ReplayTheatre* theatre = replay_theatre(engine().services()); theatre && theatre->can_watch_again())
        theatre->watch_again();
}

}  // namespace korvalin
