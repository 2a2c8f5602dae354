#pragma once
// The lobby side of a room host: the default lobby's members and the room
// list they are sent, drawn from the directory every host shares. Updates
// are coalesced: one member gets at most one list per interval, whatever the
// churn.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/wire/messages.h"
#include "server/outbox.h"
#include "server/room_directory.h"
#include "server/room_side.h"
#include "server/server_stats.h"

namespace korvalin::server {

class LobbySide {
public:
    LobbySide(Outbox& outbox, ServerStats& stats, TimeMs list_interval_ms, const RoomDirectory& directory)
        : outbox_(outbox), stats_(stats), interval_(list_interval_ms), directory_(directory) {}

    // Members of the default lobby. A member gets the list on joining: at
    // once, unless the connection had one less than an interval ago (it
    // left and came back, or asked again), then as soon as the interval is
    // up. Leaving and rejoining never earns more lists than staying.
    void join(PeerId peer, TimeMs now);
    void leave(PeerId peer);
    // The connection is gone: its list timing is forgotten too.
    void forget(PeerId peer);
    bool is_member(PeerId peer) const { return members_.contains(peer); }
    std::size_t member_count() const { return members_.size(); }

    // Sends the list to the members who have not seen the latest one and
    // whose last list is at least one interval old.
    void tick(TimeMs now);

    wire::RoomList current_list() const;

private:
    const std::vector<std::uint8_t>& list_packet();
    bool interval_passed(PeerId peer, TimeMs now) const;

    Outbox& outbox_;
    ServerStats& stats_;
    TimeMs interval_;
    const RoomDirectory& directory_;
    // Member -> the list version it was last sent (0: none since joining).
    std::unordered_map<PeerId, std::uint64_t> members_;
    // When each connection was last sent a list, kept while it is out of
    // the lobby (in a room, say) so that rejoining cannot skip the interval.
    std::unordered_map<PeerId, TimeMs> last_sent_;
    std::uint64_t version_ = 0;  // the directory's, as last seen
    std::uint64_t packet_version_ = 0;
    std::vector<std::uint8_t> packet_;
    TimeMs next_scan_ = 0;
    std::vector<PeerId> due_;
};

}  // namespace korvalin::server
