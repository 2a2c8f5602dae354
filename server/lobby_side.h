#pragma once
// The lobby side of the service: the directory of rooms by name, the default
// lobby's members, and the room list they are sent. Updates are coalesced:
// one member gets at most one list per interval, whatever the churn.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/wire/messages.h"
#include "server/outbox.h"
#include "server/room_side.h"
#include "server/server_stats.h"

namespace korvalin::server {

struct DirectoryEntry {
    std::string name;
    wire::RoomSettings settings;
    std::uint8_t player_count = 0;
};

class LobbySide {
public:
    LobbySide(Outbox& outbox, ServerStats& stats, TimeMs list_interval_ms)
        : outbox_(outbox), stats_(stats), interval_(list_interval_ms) {}

    // Directory of rooms.
    std::optional<RoomId> find(const std::string& name) const;
    void add_room(RoomId id, const std::string& name, const wire::RoomSettings& settings, std::size_t players);
    void update_room(RoomId id, std::size_t players);
    void remove_room(RoomId id);
    std::size_t room_count() const { return entries_.size(); }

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
    void changed() { ++version_; }

    Outbox& outbox_;
    ServerStats& stats_;
    TimeMs interval_;
    std::map<RoomId, DirectoryEntry> entries_;  // room ids grow: this is creation order
    std::unordered_map<std::string, RoomId> by_name_;
    // Member -> the list version it was last sent (0: none since joining).
    std::unordered_map<PeerId, std::uint64_t> members_;
    // When each connection was last sent a list, kept while it is out of
    // the lobby (in a room, say) so that rejoining cannot skip the interval.
    std::unordered_map<PeerId, TimeMs> last_sent_;
    std::uint64_t version_ = 1;
    std::uint64_t packet_version_ = 0;
    std::vector<std::uint8_t> packet_;
    TimeMs next_scan_ = 0;
    std::vector<PeerId> due_;
};

}  // namespace korvalin::server
