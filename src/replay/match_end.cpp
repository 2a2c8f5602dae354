/*
 * Looks up the match component once, at construction, and reads the outcome from it at each call;
 * a reference that no longer resolves counts as unfinished.
 */
#include "replay/match_end.h"

#include "multiplayer/match_multiplayer.h"
#include "platform/core/world.h"

namespace korvalin::replay {

MatchEnd::MatchEnd(World& world) {
    world.for_each([this](GameObject& o) {
        if (auto* match = o.get<MatchMultiplayer>(); match && !match_.get())
            match_ = Ref<MatchMultiplayer>(o.ref(), match);
    });
}

bool MatchEnd::ended() const {
    const MatchMultiplayer* match = match_.get();
    return match && match->over();
}

Result MatchEnd::result() const {
    const MatchMultiplayer* match = match_.get();
    if (!match || !match->over()) return Result::Unfinished;
    // Asked before won(), whose false would turn a match without a winner into a loss.
    if (match->without_winner()) return Result::NoWinner;
    return match->won() ? Result::Won : Result::Lost;
}

}  // namespace korvalin::replay
