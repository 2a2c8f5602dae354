/*
 * Gathers a Replay while a level runs. The start state is kept and the listeners are set before
 * the level is built, frames are added as they run, and finish joins the inputs and saved reads to
 * the result. The store and router callbacks hold a pointer to this recorder, so they must be
 * cleared before it is gone.
 */
#include "replay/recorder.h"

#include "battle/autoplay.h"
#include "battle/object_names.h"
#include "platform/physics/physics.h"
#include "platform/store/save_store.h"
#include "replay/frames.h"
#include "replay/start_state.h"
#include "shell/scene_names.h"

namespace korvalin::replay {

Recorder::Recorder(Engine& engine, InputRouter& router, int level, bool autoplay) : engine_(engine), router_(&router) {
    engine.clear_scene();
    engine.physics().restart_if_empty();
    replay_.level = level;
    replay_.autoplay = autoplay;
    keep_start();
    try {
        engine.scenes().load_now(scenes::Level(level));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the callbacks are removed here.
        stop_listening();
        throw;
    }
    if (autoplay) engine.add_component<Autoplay>(engine.create_object(std::string(names::AutoplayDriver)));
}

Recorder::Recorder(Engine& engine, InputRouter& router, int level, LevelBeingLoaded)
    : engine_(engine), router_(&router) {
    engine.physics().restart_if_empty();
    replay_.level = level;
    keep_start();
}

// What the level starts from, and the listening to the store and the router.
void Recorder::keep_start() {
    replay::keep_start(engine_, replay_);
    if (engine_.has_store()) {
        reads_.emplace(engine_.store());
        engine_.store().set_key_observer([this](std::string_view key) { reads_->saw(key); });
    }
    router_->set_observer([this](const RoutedInput& input) {
        // Stamped with the frames already run: input heard before the first frame gets 0.
        inputs_.heard(input, static_cast<std::uint32_t>(frames_));
    });
}

Recorder::~Recorder() { stop_listening(); }

void Recorder::stop_listening() {
    // Makes a second call harmless: destroying a finished recorder does not clear observers that a
    // newer one has set since.
    if (!listening_) return;
    listening_ = false;
    if (engine_.has_store()) engine_.store().set_key_observer({});
    if (router_) router_->set_observer({});
}

void Recorder::frame(float real_seconds) {
    engine_.frame(real_seconds);
    frame_ran(real_seconds);
}

void Recorder::frame_ran(float real_seconds) {
    if (!listening_) return;
    keep_frame(replay_, ++frames_, real_seconds, engine_.world());
}

Replay Recorder::finish(Result result, int stars) {
    stop_listening();
    replay_.inputs = inputs_.take(frames_);
    if (reads_) replay_.saved = reads_->kept();
    drop_untaken_slots(replay_, engine_.world());
    replay_.result = result;
    replay_.stars = stars;
    return replay_;
}

}  // namespace korvalin::replay
