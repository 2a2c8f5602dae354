/*
 * Keeps lobby members' room lists current by comparing version numbers instead of lists. join()
 * answers at once or records version 0 as a list still owed; tick() finds the members behind the
 * directory's version whose interval is up and sends them all one packet. leave() keeps the time
 * of the last list, forget() drops it. Both senders refresh version_ before asking for the packet,
 * because the cached bytes are keyed on it.
 */
#include "server/lobby_side.h"

#include <algorithm>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::server {

bool LobbySide::interval_passed(PeerId peer, TimeMs now) const {
    auto it = last_sent_.find(peer);
    return it == last_sent_.end() || now - it->second >= interval_;
}

void LobbySide::join(PeerId peer, TimeMs now) {
    version_ = directory_.version();
    outbox_.send(peer, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::LobbyJoined{}}));
    if (!interval_passed(peer, now)) {
        // Owed a list: tick() sends it once the interval is up.
        members_[peer] = 0;
        return;
    }
    outbox_.send(peer, Delivery::Reliable, list_packet());
    ++stats_.room_list_updates_sent;
    members_[peer] = version_;
    last_sent_[peer] = now;
}

void LobbySide::leave(PeerId peer) { members_.erase(peer); }

void LobbySide::forget(PeerId peer) {
    members_.erase(peer);
    last_sent_.erase(peer);
}

wire::RoomList LobbySide::current_list() const {
    wire::RoomList list;
    for (const auto& room : directory_.list(net::kMaxListedRooms))
        list.rooms.push_back({room.name, room.settings.visible, room.settings.open, room.players,
                              room.settings.max_players});
    return list;
}

const std::vector<std::uint8_t>& LobbySide::list_packet() {
    if (packet_version_ != version_) {
        packet_ = wire::encode(wire::ServerMessage{current_list()});
        packet_version_ = version_;
    }
    return packet_;
}

void LobbySide::tick(TimeMs now) {
    if (members_.empty() || now < next_scan_) return;
    // Scanning every member costs a little; a tenth of the interval keeps
    // lists prompt without doing it on every turn of the loop.
    next_scan_ = now + std::max<TimeMs>(1, interval_ / 10);
    version_ = directory_.version();
    due_.clear();
    for (auto& [peer, seen_version] : members_) {
        if (seen_version == version_ || !interval_passed(peer, now)) continue;
        // Marking the member here is sound because list_packet() below encodes for this same
        // version_.
        seen_version = version_;
        last_sent_[peer] = now;
        due_.push_back(peer);
    }
    if (due_.empty()) return;
    outbox_.send_to_many(due_, Delivery::Reliable, list_packet());
    stats_.room_list_updates_sent += due_.size();
}

}  // namespace korvalin::server
