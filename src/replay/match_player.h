#pragma once
// Plays a match replay into an engine whose store is a scratch one, with no
// network: the room client the match scene finds is a MatchFeed put where
// the recording began, handed the recorded events at their frames; the
// router gets the recorded inputs, as a level's replay does.
#include <cstdint>
#include <optional>

#include "platform/core/engine.h"
#include "platform/sdl/input_router.h"
#include "replay/frames.h"
#include "replay/match_end.h"
#include "replay/match_feed.h"
#include "replay/player.h"
#include "replay/replay.h"

namespace korvalin::replay {

class MatchPlayer final : public RecordedPlay {
public:
    // Puts the recorded room client in place of the engine's (the engine
    // plays against the recording from here on: whoever wants the live
    // client back puts the room service's factory back) and loads the match
    // scene; throws ReplayError when the data folder has none.
    MatchPlayer(Engine& engine, InputRouter& router, const Replay& replay);

    Result result() const override { return end_->result(); }
    int stars() const override { return 0; }
    const MatchEnd& match_end() const { return *end_; }

private:
    // The frame about to run is handed the events recorded in it.
    void before_frame() override;

    std::optional<MatchEnd> end_;
};

// The match's name for the result line: `match in room "duel" against "Bo"`.
std::string match_title(const Replay& replay);

// As play_replay, for a match (play_replay hands a match's replay here).
CheckReport play_match_replay(Engine& engine, const Replay& replay);

}  // namespace korvalin::replay
