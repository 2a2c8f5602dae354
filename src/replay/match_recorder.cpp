#include "replay/match_recorder.h"

#include "platform/net/room_service.h"
#include "platform/physics/physics.h"
#include "platform/store/save_store.h"
#include "replay/frames.h"
#include "replay/last_match.h"
#include "replay/replay_file.h"
#include "replay/start_state.h"
#include "shell/scene_names.h"

namespace korvalin::replay {

MatchRecorder::MatchRecorder(Engine& engine, InputRouter& router) : engine_(engine), router_(&router) {
    build_observer_ = engine.scenes().add_build_observer([this](const std::string& scene) {
        // Another scene (or the match again) replaces the one recorded: that recording ends where it was left.
        if (recording_) finish();
        if (scene == scenes::Match) begin();
    });
}

MatchRecorder::MatchRecorder(Engine& engine, InputRouter& router, MatchBeingLoaded)
    : engine_(engine), router_(&router) {
    begin();
}

MatchRecorder::~MatchRecorder() {
    stop_listening();
    if (build_observer_ != 0) engine_.scenes().remove_build_observer(build_observer_);
}

// The scene before is gone and the match's is about to be built.
void MatchRecorder::begin() {
    net::RoomClient* client = net::room_service(engine_.services()).existing_client();
    const auto room = client ? client->session_snapshot() : std::nullopt;
    if (!room) return;  // no room client of the game's protocol: nothing a replay could play against
    replay_ = Replay{};
    frames_ = 0;
    inputs_ = InputLog{};
    reads_.reset();
    end_.reset();
    ++begun_;
    // Box2D's world starts afresh, as a replay's does.
    engine_.physics().restart_if_empty();
    replay_.kind = ReplayKind::Match;
    replay_.level = 0;
    keep_start(engine_, replay_);
    replay_.match.room = *room;
    recording_ = true;
    client->set_session_tap([this](const net::SessionEvent& event) {
        replay_.match.messages.push_back({static_cast<std::uint32_t>(frames_), event});
    });
    if (engine_.has_store()) {
        reads_.emplace(engine_.store());
        engine_.store().set_key_observer([this](std::string_view key) { reads_->saw(key); });
    }
    router_->set_observer([this](const RoutedInput& input) {
        inputs_.heard(input, static_cast<std::uint32_t>(frames_));
    });
}

void MatchRecorder::frame(float real_seconds) {
    const bool counting = recording_;
    const std::uint64_t recording = begun_;
    engine_.frame(real_seconds);
    // A match that began at this frame's end starts counting with the next.
    if (!counting || !recording_ || recording != begun_) return;
    keep_frame(replay_, ++frames_, real_seconds, engine_.world());
    if (!end_) end_.emplace(engine_.world());
    // A match longer than a replay file holds is kept up to there, unfinished.
    if (end_->ended() || engine_.scenes().active_name() != scenes::Match || frames_ >= kMaxFrames) finish();
}

void MatchRecorder::stop_listening() {
    if (!recording_) return;
    recording_ = false;
    if (net::RoomClient* client = net::room_service(engine_.services()).existing_client()) client->set_session_tap({});
    if (engine_.has_store()) engine_.store().set_key_observer({});
    if (router_) router_->set_observer({});
}

void MatchRecorder::finish() {
    stop_listening();
    replay_.inputs = inputs_.take(frames_);
    if (reads_) replay_.saved = reads_->kept();
    drop_untaken_slots(replay_, engine_.world());
    replay_.result = end_ ? end_->result() : Result::Unfinished;
    replay_.stars = 0;
    finished_ = std::move(replay_);
    keep_last_match(engine_.services(), *finished_);
}

}  // namespace korvalin::replay
