#include "replay/recorder.h"

#include "battle/autoplay.h"
#include "battle/object_names.h"
#include "platform/physics/physics.h"
#include "platform/store/save_store.h"
#include "replay/replay_file.h"
#include "replay/state_hash.h"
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
    Engine& engine = engine_;
    replay_.game_version = this_game_version();
    replay_.seed = engine.random().draw_seed();
    engine.random().seed(replay_.seed);
    replay_.clock = engine.services().clock.now();
    const GameTime& time = engine.time();
    replay_.game_time = time.game;
    replay_.real_time = time.real;
    replay_.start_frame = time.frame;
    replay_.time_scale = time.scale;
    replay_.physics_pending = engine.physics().pending_time();
    replay_.ids = engine.world().id_allocation();
    if (engine.has_store()) engine.store().set_key_observer([this](std::string_view key) { saw_key(key); });
    router_->set_observer([this](const RoutedInput& input) { heard(input); });
}

Recorder::~Recorder() { stop_listening(); }

void Recorder::stop_listening() {
    if (!listening_) return;
    listening_ = false;
    if (engine_.has_store()) engine_.store().set_key_observer({});
    if (router_) router_->set_observer({});
}

// The first time the level asks for a key, its value then is what the level started from.
void Recorder::saw_key(std::string_view key) {
    if (reading_ || keys_seen_.find(key) != keys_seen_.end()) return;
    reading_ = true;  // the reads below ask the store too
    SaveStore& store = engine_.store();
    keys_seen_.emplace(std::string(key), true);
    if (const auto type = store.TypeOf(key)) {
        SavedKey saved;
        saved.key = std::string(key);
        saved.type = *type;
        switch (*type) {
            case StoredType::Int: saved.int_value = store.ReadInt(key); break;
            case StoredType::Float: saved.float_value = store.ReadFloat(key); break;
            case StoredType::Bool: saved.bool_value = store.ReadBool(key); break;
            case StoredType::Text: saved.text_value = store.ReadText(key); break;
        }
        replay_.saved.push_back(std::move(saved));
    }
    reading_ = false;
}

void Recorder::heard(const RoutedInput& input) {
    using Kind = RoutedInput::Kind;
    const auto frame = static_cast<std::uint32_t>(frames_);
    const bool pointer = input.kind == Kind::Down || input.kind == Kind::Move || input.kind == Kind::Up ||
                         input.kind == Kind::Wheel;
    if (pointer && (!last_view_ || last_view_->centre.x != input.view.centre.x ||
                    last_view_->centre.y != input.view.centre.y || last_view_->half_height != input.view.half_height)) {
        RoutedInput view;
        view.kind = Kind::View;
        view.view = input.view;
        replay_.inputs.push_back({frame, view});
        last_view_ = input.view;
    }
    RoutedInput kept = input;
    kept.view = {};
    replay_.inputs.push_back({frame, std::move(kept)});
}

void Recorder::frame(float real_seconds) {
    engine_.frame(real_seconds);
    frame_ran(real_seconds);
}

void Recorder::frame_ran(float real_seconds) {
    if (!listening_) return;
    ++frames_;
    if (!replay_.frames.empty() && replay_.frames.back().seconds == real_seconds) ++replay_.frames.back().frames;
    else replay_.frames.push_back({1, real_seconds});
    if (frames_ % replay_.hash_period == 0) replay_.hashes.push_back(state_hash(engine_.world()));
}

Replay Recorder::finish(Result result, int stars) {
    stop_listening();
    // What came after the last frame has nothing left to act on.
    std::erase_if(replay_.inputs, [this](const TimedInput& t) { return t.frame >= frames_; });
    // The free slots the level never reached (the bottom of the free list,
    // still as it was) are left out: a replay hands out only those it took.
    const World::IdAllocation now = engine_.world().id_allocation();
    std::size_t untouched = 0;
    while (untouched < now.free.size() && untouched < replay_.ids.free.size() &&
           now.free[untouched] == replay_.ids.free[untouched])
        ++untouched;
    replay_.ids.free.erase(replay_.ids.free.begin(), replay_.ids.free.begin() + static_cast<std::ptrdiff_t>(untouched));
    replay_.result = result;
    replay_.stars = stars;
    return replay_;
}

}  // namespace korvalin::replay
