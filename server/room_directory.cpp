/*
 * Keeps rooms and one-time tickets in process memory, all behind one mutex. Rooms sit in a hash
 * map by name, and a second map from creation number to name gives listing its order, so claim and
 * release must change both together. A change to the rooms also raises the version, which lets a
 * caller compare versions instead of lists. Tickets have a table of their own and don't touch the
 * version.
 */
#include "server/room_directory.h"

#include <algorithm>

namespace korvalin::server {

TicketNumbers::TicketNumbers() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    random_.seed(seed);
}

std::uint64_t TicketNumbers::next() {
    std::lock_guard lock(mutex_);
    std::uint64_t number = 0;
    while (number == 0) number = random_();
    return number;
}

bool LocalDirectory::claim(const DirectoryRoom& room) {
    std::lock_guard lock(mutex_);
    if (rooms_.contains(room.name)) return false;
    // Numbers are not reused, so a name released and claimed again goes to the end of the list.
    const std::uint64_t order = next_order_++;
    rooms_.emplace(room.name, Entry{room, order});
    by_order_.emplace(order, room.name);
    ++version_;
    return true;
}

void LocalDirectory::update(const std::string& name, std::uint8_t players) {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(name);
    // An unchanged count returns before the version moves, so readers don't fetch the same list
    // again.
    if (it == rooms_.end() || it->second.room.players == players) return;
    it->second.room.players = players;
    ++version_;
}

void LocalDirectory::release(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(name);
    if (it == rooms_.end()) return;
    by_order_.erase(it->second.order);
    rooms_.erase(it);
    ++version_;
}

std::optional<DirectoryRoom> LocalDirectory::find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(name);
    if (it == rooms_.end()) return std::nullopt;
    return it->second.room;
}

std::size_t LocalDirectory::room_count() const {
    std::lock_guard lock(mutex_);
    return rooms_.size();
}

std::vector<DirectoryRoom> LocalDirectory::list(std::size_t max) const {
    std::lock_guard lock(mutex_);
    std::vector<DirectoryRoom> out;
    out.reserve(std::min(max, by_order_.size()));
    for (const auto& [order, name] : by_order_) {
        if (out.size() >= max) break;
        // at() finds the name because both maps change under the lock held here.
        out.push_back(rooms_.at(name).room);
    }
    return out;
}

std::uint64_t LocalDirectory::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

std::uint64_t LocalDirectory::issue(const Ticket& ticket, TimeMs now) {
    std::lock_guard lock(mutex_);
    // Void tickets go when new ones are made, so the table stays small.
    std::erase_if(tickets_, [&](const auto& entry) { return entry.second.expires <= now; });
    std::uint64_t number = numbers_.next();
    while (tickets_.contains(number)) number = numbers_.next();
    tickets_.emplace(number, Issued{ticket, now + kTicketLifetimeMs});
    return number;
}

Answer LocalDirectory::redeem(std::uint64_t ticket, TimeMs now, std::optional<Ticket>& out) {
    std::lock_guard lock(mutex_);
    out.reset();
    auto it = tickets_.find(ticket);
    if (it == tickets_.end()) return Answer::Ready;
    // Taken out before the expiry check, so a late attempt uses the ticket up too. Issued at 5000,
    // it expires at 15000: redeeming at 14999 returns it, at 15000 nothing.
    Issued issued = std::move(it->second);
    tickets_.erase(it);
    if (issued.expires > now) out = std::move(issued.ticket);
    return Answer::Ready;
}

}  // namespace korvalin::server
