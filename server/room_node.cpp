/*
 * Runs either one lone host or a group of room hosts behind a front, and decides which host gets
 * each newcomer. start() brings up the room hosts first and the front last, because the front's
 * callback reads the host and address lists, which must be complete by then. Those two lists share
 * their indexes and stay as they are until the node is destroyed. Placement keeps a record per
 * host and updates it from the same counters that report() and stats() hand out.
 */
#include "server/room_node.h"

#include <sched.h>

#include <algorithm>
#include <string>

namespace korvalin::server {
namespace {

// The WebSocket port of room host i (-1: the front or a lone host): the
// ports after the front's, as for ENet. 0 when it is picked freely or unused.
std::uint16_t ws_port_of(const ServerConfig& config, int i) {
    if (!config.websocket.enabled || config.websocket.port == 0) return 0;
    // With a configured port of 9000, -1 gives 9000 itself, 0 gives 9001 and 2 gives 9003.
    return static_cast<std::uint16_t>(config.websocket.port + 1 + i);
}

}  // namespace

std::unique_ptr<RoomNode> RoomNode::start(const NodeConfig& config, net::LogSink log, std::string* error,
                                          std::shared_ptr<RoomDirectory> directory) {
    std::unique_ptr<RoomNode> node(new RoomNode());
    node->config_ = config;
    node->directory_ = directory ? std::move(directory) : std::make_shared<LocalDirectory>();
    const std::string advertised = config.advertise_host.empty() ? config.host.bind_address : config.advertise_host;

    if (config.room_hosts <= 1) {
        HostLinks links;
        links.directory = node->directory_;
        links.self = HostAddress{advertised, config.host.port, ws_port_of(config.host, -1)};
        auto lone = RoomServiceThread::start(config.host, log, error, std::move(links));
        if (!lone) return nullptr;
        // The ports come from the running host, since a configured port 0 only becomes a real one
        // at start.
        node->addresses_.push_back(HostAddress{advertised, lone->port(), lone->ws_port()});
        node->room_hosts_.push_back(std::move(lone));
        node->public_ = node->room_hosts_.front().get();
        return node;
    }

    for (int i = 0; i < config.room_hosts; ++i) {
        ServerConfig host = config.host;
        // With public port 7000, hosts 0 to 2 get 7001 to 7003. Zero has to stay zero, or the sum
        // would ask for ports 1, 2 and so on.
        host.port = config.host.port == 0 ? 0 : static_cast<std::uint16_t>(config.host.port + 1 + i);
        host.websocket.port = ws_port_of(config.host, i);
        // Port 0: the host names itself by the free port it was given.
        HostLinks links{node->directory_, HostAddress{advertised, host.port, host.websocket.port}, {}};
        auto thread = RoomServiceThread::start(host, log, error, std::move(links));
        // Returning here destroys the node, and with it the room hosts started in earlier turns.
        if (!thread) return nullptr;
        node->addresses_.push_back(HostAddress{advertised, thread->port(), thread->ws_port()});
        node->room_hosts_.push_back(std::move(thread));
    }
    if (config.pin_hosts) node->pin_room_hosts(log);
    ServerConfig front = config.host;
    // The front only says hello and hands clients on: its slots are for handshakes.
    front.max_sessions = 4079;
    HostLinks links;
    links.directory = node->directory_;
    links.self = HostAddress{advertised, config.host.port, ws_port_of(config.host, -1)};
    // The callback keeps a plain pointer: the node stays at one heap address when its unique_ptr
    // moves, and its destructor ends the front before anything the callback uses.
    RoomNode* self = node.get();
    links.place_newcomer = [self] { return self->place_newcomer(); };
    node->front_ = RoomServiceThread::start(front, log, error, std::move(links));
    if (!node->front_) return nullptr;
    node->public_ = node->front_.get();
    return node;
}

void RoomNode::pin_room_hosts(const net::LogSink& log) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    std::string where;
    for (std::size_t i = 0; i < room_hosts_.size() && !cpus.empty(); ++i) {
        // Indexes the cores this process may use, not all the machine's: with 2, 3 and 5 allowed,
        // hosts 0 to 3 go to 2, 3, 5 and 2.
        const int cpu = cpus[i % cpus.size()];
        if (!room_hosts_[i]->pin_to_cpu(cpu)) {
            if (log) log(net::LogSeverity::Warning, "room hosts not pinned: the system refused a core");
            return;
        }
        if (!where.empty()) where += ' ';
        where += std::to_string(cpu);
    }
    if (log) log(net::LogSeverity::Debug, "room hosts pinned to cores " + where);
}

RoomNode::~RoomNode() {
    front_.reset();
    room_hosts_.clear();
}

// Each call first settles every host's record against its current counters, even for hosts it then
// passes over, and only then compares loads.
Placement RoomNode::place_newcomer() {
    // Rooms live on their creator's host, so placing by turns lets the order
    // in which players arrive pile the rooms onto some hosts; the fewest
    // sessions keeps the relay spread over every host.
    constexpr auto kHandoffPatience = std::chrono::seconds(10);
    constexpr double kLeastWindow = 4;
    const std::size_t most_on_their_way = std::max<std::size_t>(1, config_.host.max_half_open / 2);
    // Held from reading the records until the choice is entered in them, so two calls at once
    // can't both count on the same free place.
    std::lock_guard lock(placing_);
    const std::size_t count = room_hosts_.size();
    if (handoffs_.size() != count) handoffs_.assign(count, Handoffs{});
    const auto now = std::chrono::steady_clock::now();
    std::optional<std::size_t> best;
    std::uint64_t best_load = 0;
    bool busy = false;
    for (std::size_t tried = 0; tried < count; ++tried) {
        // The search starts after the last host chosen, and only a strictly smaller load replaces
        // the best. With three equal hosts and next_host_ at 1 the order is 1, 2, 0, so 1 wins and
        // 2 is tried first next time. The remainder brings an index equal to count back to 0.
        const std::size_t i = (next_host_ + tried) % count;
        const ServerStats stats = room_hosts_[i]->stats();
        Handoffs& h = handoffs_[i];
        // Connections the host counted since the last look (newcomers, mostly) answer the oldest handoffs.
        const std::uint64_t arrived = stats.sessions_total - std::min(stats.sessions_total, h.connections_seen);
        for (std::uint64_t k = 0; k < arrived && !h.on_their_way.empty(); ++k) h.on_their_way.pop_front();
        h.connections_seen = std::max(h.connections_seen, stats.sessions_total);
        bool lost = false;
        // Arrivals were taken off first, so only handoffs still unanswered can time out. The
        // oldest is in front, which lets the loop stop at the first recent one.
        while (!h.on_their_way.empty() && now - h.on_their_way.front() >= kHandoffPatience) {
            h.on_their_way.pop_front();
            lost = true;
        }
        const std::uint64_t drops = stats.half_open_dropped_overdue + stats.half_open_dropped_over_limit;
        lost |= drops > h.drops_seen;
        h.drops_seen = std::max(h.drops_seen, drops);
        h.window = std::min(static_cast<double>(most_on_their_way), h.window + static_cast<double>(arrived));
        // However many were lost since the last look, the window halves once. From 16 with 3
        // arrivals and a limit of 32 it grows to 19, and a loss then makes it 9.5.
        if (lost) h.window = std::max(kLeastWindow, h.window / 2);
        const std::uint64_t load = stats.sessions + h.on_their_way.size();
        // A host at its session limit is skipped without setting busy, as waiting for handoffs to
        // arrive would not free a place there.
        if (load >= config_.host.max_sessions) continue;
        if (static_cast<double>(h.on_their_way.size()) >= h.window) {
            busy = true;
            continue;
        }
        if (!best || load < best_load) {
            best = i;
            best_load = load;
        }
    }
    // Busy means at least one host was below its session limit but had its window full; Full means
    // every host was at the limit.
    if (!best) return Placement{busy ? Placement::Outcome::Busy : Placement::Outcome::Full, {}};
    // Entered at once, so the next call already counts this newcomer in the host's load and
    // window.
    handoffs_[*best].on_their_way.push_back(now);
    next_host_ = *best + 1;
    return Placement{Placement::Outcome::Placed, addresses_[*best]};
}

std::vector<HostReport> RoomNode::report() const {
    std::vector<HostReport> out;
    if (front_) out.push_back({"front", front_->address(), front_->stats(), front_->thread_id()});
    for (const auto& host : room_hosts_)
        out.push_back({front_ ? "room host" : "lone host", host->address(), host->stats(), host->thread_id()});
    return out;
}

// The hosts are read one after another while they run, so the sums are not a picture of a single
// instant.
ServerStats RoomNode::stats() const {
    ServerStats total;
    for (const auto& r : report()) {
        const ServerStats& s = r.stats;
        total.sessions += s.sessions;
        total.sessions_total += s.sessions_total;
        total.lobby_members += s.lobby_members;
        total.rooms += s.rooms;
        total.rooms_created_total += s.rooms_created_total;
        total.room_joins_total += s.room_joins_total;
        total.messages_relayed += s.messages_relayed;
        total.room_list_updates_sent += s.room_list_updates_sent;
        total.refusals += s.refusals;
        total.throttled_messages += s.throttled_messages;
        total.match_results += s.match_results;
        total.dropped_bad_result += s.dropped_bad_result;
        total.unconfirmed_results += s.unconfirmed_results;
        total.half_open += s.half_open;
        total.redirects += s.redirects;
        total.newcomers_held += s.newcomers_held;
    }
    return total;
}

}  // namespace korvalin::server
