/*
 * Keeps one replay in a game service, created on the first keep and overwritten by each later one.
 */
#include "replay/last_match.h"

#include <memory>
#include <optional>

namespace korvalin::replay {

namespace {

class LastMatch : public GameService {
public:
    std::optional<Replay> replay;
};

}  // namespace

const Replay* last_match_replay(Services& services) {
    const LastMatch* last = services.game.find<LastMatch>();
    // Points into the service's own copy, which the next keep_last_match overwrites.
    return last && last->replay ? &*last->replay : nullptr;
}

void keep_last_match(Services& services, const Replay& replay) {
    LastMatch* last = services.game.find<LastMatch>();
    if (!last) last = &services.game.add(std::make_unique<LastMatch>());
    last->replay = replay;
}

}  // namespace korvalin::replay
