/*
 * Mirrors the replay theatre's state onto the marker and passes taps back to it. The state lives
 * in the theatre, looked up afresh on each call; show() copies it to the animator and both labels,
 * every frame and after a pause or speed tap. Without a theatre the taps change nothing and the
 * controls stay hidden.
 */
#include "battle/replay_controls.h"

#include <fmt/format.h>

#include "battle/replay_theatre.h"
#include "platform/core/engine.h"
#include "platform/media/animator.h"
#include "platform/media/controls.h"

namespace korvalin {

namespace {
void set_text(const ObjectRef& ref, const std::string& text) {
    // Runs every frame through show(), so the text is assigned only when it differs; an absent
    // object or Text is skipped.
    if (GameObject* o = ref.get())
        if (auto* label = o->get<Text>(); label && label->text != text) label->text = text;
}
}  // namespace

void ReplayControls::show() {
    const ReplayTheatre* theatre = replay_theatre(engine().services());
    const bool watching = theatre && theatre->watching();
    if (auto* anim = object().get<Animator>()) anim->state = watching ? "Shown" : "Hidden";
    if (!watching) return;
    // The end is tested before the pause, so a replay that is both reads "over".
    if (theatre->over()) set_text(Status, "REPLAY  over");
    else if (theatre->paused()) set_text(Status, "REPLAY  paused");
    else set_text(Status, fmt::format("REPLAY  ×{}", theatre->speed()));
    set_text(PauseLabel, theatre->paused() ? "Play" : "Pause");
}

// Also called from the controls: a paused replay runs no frames, so the
// marker follows a tap at once.
void ReplayControls::Update() { show(); }

void ReplayControls::Pause() {
    if (ReplayTheatre* theatre = replay_theatre(engine().services())) theatre->set_paused(!theatre->paused());
    show();
}

void ReplayControls::Speed1() {
    if (ReplayTheatre* theatre = replay_theatre(engine().services())) theatre->set_speed(1);
    show();
}

void ReplayControls::Speed2() {
    if (ReplayTheatre* theatre = replay_theatre(engine().services())) theatre->set_speed(2);
    show();
}

void ReplayControls::Speed4() {
    if (ReplayTheatre* theatre = replay_theatre(engine().services())) theatre->set_speed(4);
    show();
}

void ReplayControls::Leave() {
    if (ReplayTheatre* theatre = replay_theatre(engine().services())) theatre->leave();
}

}  // namespace korvalin
