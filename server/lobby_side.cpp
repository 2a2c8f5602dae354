#include "server/lobby_side.h"

#include <algorithm>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::server {

std::optional<RoomId> LobbySide::find(const std::string& name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
}

void LobbySide::add_room(RoomId id, const std::string& name, const wire::RoomSettings& settings, std::size_t players) {
    entries_[id] = DirectoryEntry{name, settings, static_cast<std::uint8_t>(players)};
    by_name_[name] = id;
    changed();
}

void LobbySide::update_room(RoomId id, std::size_t players) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.player_count == players) return;
    it->second.player_count = static_cast<std::uint8_t>(players);
    changed();
}

void LobbySide::remove_room(RoomId id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    by_name_.erase(it->second.name);
    entries_.erase(it);
    changed();
}

bool LobbySide::interval_passed(PeerId peer, TimeMs now) const {
    auto it = last_sent_.find(peer);
    return it == last_sent_.end() || now - it->second >= interval_;
}

void LobbySide::join(PeerId peer, TimeMs now) {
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
    for (const auto& [id, entry] : entries_) {
        if (list.rooms.size() >= net::kMaxListedRooms) break;
        list.rooms.push_back({entry.name, entry.settings.visible, entry.settings.open, entry.player_count,
                              entry.settings.max_players});
    }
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
    due_.clear();
    for (auto& [peer, seen_version] : members_) {
        if (seen_version == version_ || !interval_passed(peer, now)) continue;
        seen_version = version_;
        last_sent_[peer] = now;
        due_.push_back(peer);
    }
    if (due_.empty()) return;
    outbox_.send_to_many(due_, Delivery::Reliable, list_packet());
    stats_.room_list_updates_sent += due_.size();
}

}  // namespace korvalin::server
