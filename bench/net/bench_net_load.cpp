// Load driver for the room service: its own bots on ENet or WebSocket
// (--transport; "udp,websocket" measures both in one run and prints them
// side by side), loopback only, bounded in count and time. Three measurements:
//   sessions  connections held at once (hello answered, still open after the hold)
//   churn     rooms created and joined per second by pairs of bots
//   relay     latency of match messages (p50, p99) in many two-player rooms,
//             each player sending 20 messages a second
// Each is reported for the whole and per room host (bots follow the
// service's redirects, as the game does), with the service's CPU time and
// resident memory from /proc. By default it starts the service in this
// process on a free port (--room-hosts for several hosts); with --port it
// loads a korvalin-server already running on this machine (--server-pid for
// its CPU and memory).
#include <CLI/CLI.hpp>

#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bot_fleet.h"
#include "common/bench_figures.h"
#include "driver_processes.h"
#include "platform/net/transport/enet_library.h"
#include "server/room_node.h"
#include "server_probe.h"

namespace korvalin::bench {
namespace {

namespace wire = net::wire;

struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;                 // 0: run the service in this process
    std::vector<std::uint16_t> more_ports;  // other nodes of the same deployment
    int room_hosts = 1;
    std::vector<long> server_pids;
    std::uint16_t ws_port = 0;  // the WebSocket door of that server
    std::vector<std::uint16_t> ports() const {
        if (transport == Transport::WebSocket) return {ws_port};
        std::vector<std::uint16_t> all{port};
        all.insert(all.end(), more_ports.begin(), more_ports.end());
        return all;
    }
    std::string transports = "udp";
    Transport transport = Transport::Enet;  // the one being measured now
    const char* transport_name() const { return transport == Transport::WebSocket ? "WebSocket" : "UDP"; }
    std::string phases = "sessions,churn,relay";
    int driver_threads = 1;
    int sessions = 4000;
    double hold_seconds = 3;
    int churn_pairs = 100;
    double churn_seconds = 5;
    int relay_rooms = 200;
    double relay_seconds = 10;
    double relay_rate = 20;
    bool unreliable = false;
    int shard = 0;  // this process's share of the relay rooms: shard of shards
    int shards = 1;
    int drivers = 0;  // >0: fork this many driver processes for the relay
    std::string driver_cpus;
    int driver_poll_us = 20;   // 0: the relay's bots wake on every datagram
    double setup_rate = 2000;  // connections (and room creations) per second while setting up
    bool record = false;       // add the figures to $KORVALIN_BENCH_FIGURES (budgets: bench/budgets.txt)
    // Recorded figures are named record_as + "_" + figure over UDP and
    // record_as + "_ws_" + figure over WebSocket.
    std::string record_as = "net";
    // Every figure of this transport's phases, for the side-by-side table.
    std::map<std::string, double>* figures = nullptr;
};

// Services the fleet until done() or the time is up; sleeps a little when idle.
template <class Done>
bool drive(BotFleet& fleet, double seconds, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        fleet.keep_alive();
        const int handled = fleet.service();
        if (done()) return true;
        if (handled == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

void settle(BotFleet& fleet, double seconds) {
    drive(fleet, seconds, [] { return false; });
}

// What the service spent while a phase ran.
class PhaseCost {
public:
    explicit PhaseCost(const std::optional<ServerProbe>& probe)
        : probe_(probe), start_(probe ? probe->read() : ProbeReading{}), started_(std::chrono::steady_clock::now()) {}
    // "server CPU 1.23 s (61 % of one core), RSS 45.6 MB"; the CPU seconds go to *cpu.
    std::string text(double* cpu = nullptr) const {
        if (!probe_) return "server CPU not measured (give --server-pid)";
        const ProbeReading now = probe_->read();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        const double used = now.cpu_seconds - start_.cpu_seconds;
        if (cpu) *cpu = used;
        char line[200];
        std::snprintf(line, sizeof line,
                      "server CPU %.2f s (%.0f %% of one core), waited %.2f s for a core, RSS %.1f MB", used,
                      100.0 * used / std::max(elapsed, 1e-9), now.waiting_seconds - start_.waiting_seconds, now.rss_mb);
        return line;
    }

private:
    const std::optional<ServerProbe>& probe_;
    ProbeReading start_;
    std::chrono::steady_clock::time_point started_;
};

// Bots by the port of the host that holds them now.
std::map<std::uint16_t, int> held_per_host(const std::vector<Bot>& bots) {
    std::map<std::uint16_t, int> held;
    for (const auto& bot : bots)
        if (bot.welcomed && !bot.lost) ++held[bot.port];
    return held;
}

void print_per_host(const char* phase, const std::map<std::uint16_t, int>& counts, const char* unit) {
    if (counts.size() < 2) return;
    std::printf("%s per host:", phase);
    for (const auto& [port, count] : counts) std::printf(" %u: %d%s", static_cast<unsigned>(port), count, unit);
    std::printf("\n");
}

// Keeps a figure for the side-by-side table and appends it to the `make
// bench` summary's file, when asked to; its budget is in bench/budgets.txt
// under the same name.
void record_figure(const Options& o, const std::string& figure, double value, const char* unit,
                   const std::string& what) {
    if (o.figures) (*o.figures)[figure] = value;
    const bool ws = o.transport == Transport::WebSocket;
    if (o.record)
        bench::record_figure(o.record_as + (ws ? "_ws_" : "_") + figure, value, unit,
                             what + (ws ? ", over WebSocket" : ", over UDP"));
}

void measure_sessions(const Options& o, const server::RoomNode* local, const std::optional<ServerProbe>& probe) {
    BotFleet fleet(o.host, o.ports(), o.transport);
    PhaseCost cost(probe);
    const auto start = std::chrono::steady_clock::now();
    // In steps, as players arrive: a storm of 30,000 handshakes at once would
    // be a flood, and the service treats it as one.
    for (int added = 0; added < o.sessions;) {
        const int step = std::min(500, o.sessions - added);
        fleet.add_bots(step);
        added += step;
        drive(fleet, 10, [&] { return fleet.welcomed() + fleet.lost() >= added; });
    }
    drive(fleet, 30, [&] { return fleet.welcomed() + fleet.lost() >= o.sessions; });
    const double connect_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int welcomed = fleet.welcomed();
    settle(fleet, o.hold_seconds);
    const int held = fleet.welcomed();
    const double per_second = welcomed / std::max(connect_s, 1e-9);
    std::printf("sessions: requested %d, welcomed %d in %.2f s (%.0f a second), held %d after %.1f s, %d redirects, "
                "%d lost",
                o.sessions, welcomed, connect_s, per_second, held, o.hold_seconds, fleet.redirects(), fleet.lost());
    if (local) std::printf(", server counts %llu", static_cast<unsigned long long>(local->stats().sessions));
    std::printf("; %s\n", cost.text().c_str());
    print_per_host("sessions", held_per_host(fleet.bots()), "");
    const std::string asked = std::to_string(o.sessions) + " asked for";
    record_figure(o, "sessions_held", held, "sessions", asked);
    record_figure(o, "sessions_welcomed_per_second", per_second, "sessions/s", asked);
    // Each bot is handed on once by the front; more redirects than bots would be clients going round.
    record_figure(o, "sessions_redirects_per_session", static_cast<double>(fleet.redirects()) / std::max(1, o.sessions),
                  "x", asked);
    fleet.disconnect_all();
}

void measure_churn(const Options& o, const std::optional<ServerProbe>& probe) {
    BotFleet fleet(o.host, o.ports(), o.transport);
    std::map<std::uint16_t, int> completed_per_host;
    const int bots = o.churn_pairs * 2;
    std::vector<double> cycle_ms;
    int completed = 0;
    int refused = 0;
    bool running = false;
    auto room_name = [](const Bot& creator) {
        return "c" + std::to_string(creator.index / 2) + "-" + std::to_string(creator.cycle);
    };
    auto begin_cycle = [&](Bot& creator, std::int64_t now) {
        creator.mark_ns = now;
        fleet.send(creator, wire::CreateRoom{room_name(creator), {2, true, true}});
    };
    fleet.on_message([&](Bot& bot, const wire::ServerMessage& m, std::int64_t now) {
        auto& all = fleet.bots();
        const bool creator = bot.index % 2 == 0;
        Bot& partner = all[static_cast<std::size_t>(bot.index ^ 1)];
        if (const auto* joined = std::get_if<wire::RoomJoined>(&m)) {
            bot.in_room = true;
            if (creator) {
                fleet.send(partner, wire::JoinRoom{joined->name});
            } else {
                if (running) {
                    ++completed;
                    ++completed_per_host[bot.port];
                    cycle_ms.push_back(static_cast<double>(now - partner.mark_ns) / 1e6);
                }
                fleet.send(bot, wire::LeaveRoom{});
                fleet.send(partner, wire::LeaveRoom{});
            }
        } else if (std::holds_alternative<wire::RoomLeft>(m)) {
            bot.in_room = false;
            Bot& first = creator ? bot : partner;
            if (!bot.in_room && !partner.in_room && running) {
                ++first.cycle;
                begin_cycle(first, now);
            }
        } else if (const auto* refusal = std::get_if<wire::Refused>(&m)) {
            if (refused++ == 0)
                std::printf("churn: first refusal: %s (%s)\n", std::string(net::to_text(refusal->reason)).c_str(),
                            refusal->text.c_str());
            if (running && creator) {
                ++bot.cycle;
                begin_cycle(bot, now);
            }
        }
    });
    fleet.add_bots(bots);
    drive(fleet, 30, [&] { return fleet.welcomed() + fleet.lost() >= bots; });
    running = true;
    PhaseCost cost(probe);
    const auto start = std::chrono::steady_clock::now();
    for (auto& bot : fleet.bots())
        if (bot.index % 2 == 0 && bot.welcomed) begin_cycle(bot, now_ns());
    settle(fleet, o.churn_seconds);
    running = false;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("churn: %d pairs, %d rooms created and joined in %.1f s = %.0f per second; "
                "create-to-both-joined p50 %.2f ms, p99 %.2f ms; refusals %d; %s\n",
                o.churn_pairs, completed, elapsed, completed / elapsed, percentile(cycle_ms, 50),
                percentile(cycle_ms, 99), refused, cost.text().c_str());
    for (auto& [port, count] : completed_per_host) count = static_cast<int>(count / elapsed);
    print_per_host("churn", completed_per_host, " rooms/s");
    record_figure(o, "churn_per_second", completed / elapsed, "rooms/s",
                  std::to_string(o.churn_pairs) + " pairs creating, joining and leaving rooms");
    fleet.disconnect_all();
}

// Driver shards: processes (--shard K/N, or --drivers N forking them), each
// with its threads; every thread is one shard of its own fleet and rooms.
struct ShardPlace {
    int first = 0;  // this process's first shard
    int threads = 1;
    int total = 1;  // over every process
};

int rooms_of_shard(const Options& o, int shard, int total) {
    return o.relay_rooms / total + (shard < o.relay_rooms % total ? 1 : 0);
}

// Services the fleet until `count` steps have been started at `per_second`,
// with at most `outstanding` of them unanswered; start(i) starts step i and
// answered() counts the answered ones. Bounded: a step waits at most 10 s.
template <class Start, class Answered>
void paced(BotFleet& fleet, int count, double per_second, int outstanding, Start start, Answered answered) {
    const std::int64_t begin = now_ns();
    for (int i = 0; i < count; ++i) {
        const std::int64_t due = begin + static_cast<std::int64_t>(1e9 * i / per_second);
        const std::int64_t give_up = now_ns() + 10'000'000'000;
        while (now_ns() < give_up && (now_ns() < due || i - answered() >= outstanding))
            if (fleet.service() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        start(i);
    }
}

// Whether the shard's rooms are set up and it may send.
struct StartGate {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
};

void run_relay_shard(const Options& o, int shard, int rooms, double setup_rate, RelayResult& out, StartGate& gate) {
    BotFleet fleet(o.host, o.ports(), o.transport);
    const int bots = rooms * 2;
    int rooms_ready = 0;
    bool measuring = false;
    fleet.on_message([&](Bot& bot, const wire::ServerMessage& m, std::int64_t now) {
        auto& all = fleet.bots();
        if (const auto* joined = std::get_if<wire::RoomJoined>(&m)) {
            bot.actor = joined->local_actor;
            ++out.in_rooms;
            if (bot.index < rooms)
                fleet.send(all[static_cast<std::size_t>(bot.index + rooms)], wire::JoinRoom{joined->name});
            else ++rooms_ready;
        } else if (const auto* refusal = std::get_if<wire::Refused>(&m)) {
            if (out.refused++ == 0)
                out.first_refusal = std::string(net::to_text(refusal->reason)) + " (" + refusal->text + ")";
        } else if (const auto* match = std::get_if<wire::Match>(&m)) {
            if (!measuring || match->payload.size() < sizeof(std::int64_t)) return;
            std::int64_t sent = 0;
            std::memcpy(&sent, match->payload.data(), sizeof sent);
            out.latency_ms[bot.port].push_back(static_cast<double>(now - sent) / 1e6);
            ++out.received;
        }
    });
    // Set up as players arrive, at a steady rate with a bounded number in
    // flight: a burst of thousands of handshakes or creations at once is a
    // flood, and the service treats it as one. Room i is bot i's, and bot
    // i + rooms joins it: the front hands newcomers to the room hosts in turn,
    // and creators that arrived one after another spread their rooms over
    // every host (every other bot would leave some hosts without a room).
    constexpr int kStep = 10;
    paced(
        fleet, (bots + kStep - 1) / kStep, setup_rate / kStep, 20,
        [&](int i) { fleet.add_bots(std::min(kStep, bots - i * kStep)); },
        [&] { return (fleet.welcomed() + fleet.lost()) / kStep; });
    drive(fleet, 10, [&] { return fleet.welcomed() + fleet.lost() >= bots; });
    paced(
        fleet, rooms, setup_rate / 2, 100,
        [&](int i) {
            fleet.send(fleet.bots()[static_cast<std::size_t>(i)],
                       wire::CreateRoom{"relay-" + std::to_string(shard) + "-" + std::to_string(i), {2, true, true}});
        },
        [&] { return rooms_ready + out.refused; });
    drive(fleet, 10, [&] { return out.in_rooms >= bots; });
    // Every shard starts sending together.
    ++gate.ready;
    while (!gate.go.load()) settle(fleet, 0.01);
    const double waiting_before = thread_waiting_seconds();

    const auto interval_ns = static_cast<std::int64_t>(1e9 / o.relay_rate);
    const std::int64_t start = now_ns();
    // Over the interval room by room, a room's two players one after the other.
    for (auto& bot : fleet.bots()) {
        const int slot = 2 * (bot.index % rooms) + bot.index / rooms;
        bot.next_send_ns = start + interval_ns * slot / std::max(1, bots);
    }
    const std::int64_t end = start + static_cast<std::int64_t>(o.relay_seconds * 1e9);
    measuring = true;
    std::vector<std::uint8_t> payload(32, 0);
    while (now_ns() < end) {
        const std::int64_t now = now_ns();
        std::int64_t next_due = std::min(end, now + 1'000'000);
        for (auto& bot : fleet.bots()) {
            if (bot.actor == 0) continue;
            if (now >= bot.next_send_ns) {
                bot.next_send_ns += interval_ns;
                const std::int64_t stamp = now_ns();
                std::memcpy(payload.data(), &stamp, sizeof stamp);
                fleet.send(bot, wire::Match{static_cast<std::uint16_t>(bot.actor), 0, 0, 1, payload}, !o.unreliable);
                ++out.sent;
            }
            next_due = std::min(next_due, bot.next_send_ns);
        }
        if (fleet.service() > 0) continue;
        if (o.driver_poll_us > 0) {
            // As a game client polls its connection each frame (at a far finer
            // rate): a datagram waits here at most this long.
            std::this_thread::sleep_for(std::chrono::microseconds(o.driver_poll_us));
        } else {
            // Asleep until the next message is due or one arrives.
            fleet.wait_for_traffic(next_due);
        }
    }
    // Let the last messages arrive before counting.
    settle(fleet, 0.3);
    measuring = false;
    out.driver_waiting_seconds = thread_waiting_seconds() - waiting_before;
    fleet.disconnect_all();
}

// This process's shards, one thread each. started() runs once every shard is
// set up (and may wait for the other processes); the driver's CPU counts from then.
template <class Started>
RelayResult drive_relay_shards(const Options& o, const ShardPlace& place, Started started) {
    std::vector<RelayResult> results(static_cast<std::size_t>(place.threads));
    StartGate gate;
    const double setup_rate = o.setup_rate / place.total;
    std::vector<std::thread> threads;
    for (int i = 0; i < place.threads; ++i) {
        const int shard = place.first + i;
        const int rooms = rooms_of_shard(o, shard, place.total);
        threads.emplace_back([&, i, shard, rooms] {
            run_relay_shard(o, shard, rooms, setup_rate, results[static_cast<std::size_t>(i)], gate);
        });
    }
    while (gate.ready.load() < place.threads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    started();
    const double cpu_before = own_cpu_seconds();
    gate.go = true;
    for (auto& t : threads) t.join();
    RelayResult all;
    for (auto& r : results) all.merge(std::move(r));
    all.driver_cpu_seconds = own_cpu_seconds() - cpu_before;

    return all;
}

void measure_relay(const Options& o, const server::RoomNode* local, const std::optional<ServerProbe>& probe) {
    std::optional<PhaseCost> cost;
    std::uint64_t relayed_before = 0;
    double elapsed = 0;
    std::chrono::steady_clock::time_point started;
    auto start_cost = [&] {
        cost.emplace(probe);
        relayed_before = local ? local->stats().messages_relayed : 0;
        started = std::chrono::steady_clock::now();
    };
    RelayResult all;
    int processes = 1;
    int threads = std::max(1, o.driver_threads);
    if (o.drivers > 0) {
        // Forked before this process starts a thread; what is printed so far goes out once.
        std::fflush(stdout);
        processes = o.drivers;
        const int total = std::min(o.relay_rooms, processes * threads);
        threads = std::max(1, total / processes);
        std::string error;
        auto children = DriverProcesses::start(
            processes, parse_cpu_list(o.driver_cpus),
            [&](int k, const DriverProcesses::Gate& gate) {
                return drive_relay_shards(o, ShardPlace{k * threads, threads, processes * threads}, gate);
            },
            &error);
        if (!children) throw std::runtime_error(error);
        if (!children->wait_ready(120)) throw std::runtime_error("a driver process did not set up its rooms in time");
        start_cost();
        children->go();
        int failed = 0;
        for (auto& r : children->collect(o.relay_seconds + 60, &failed)) all.merge(std::move(r));
        if (failed > 0) std::printf("relay: %d driver processes failed\n", failed);
    } else {
        threads = std::clamp(threads, 1, o.relay_rooms);
        const ShardPlace place{o.shard * threads, threads, o.shards * threads};
        all = drive_relay_shards(o, place, start_cost);
    }
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double cpu = 0;
    const std::string cost_text = cost ? cost->text(&cpu) : std::string("server CPU not measured");

    if (all.refused > 0) std::printf("relay: %d refusals, the first: %s\n", all.refused, all.first_refusal.c_str());
    std::vector<double> every;
    for (const auto& [port, values] : all.latency_ms) every.insert(every.end(), values.begin(), values.end());
    const double p99 = percentile(every, 99);
    const std::string share = o.shards > 1 ? " (shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + ")"
                                           : "";
    std::printf("relay: %d rooms%s, %d in rooms, %.0f msg/s per player, %s, %d driver process(es) x %d threads; "
                "sent %lld, received %lld; latency p50 %.3f ms, p99 %.3f ms, max %.3f ms",
                o.relay_rooms, share.c_str(), all.in_rooms, o.relay_rate, o.unreliable ? "unreliable" : "reliable",
                processes, threads, all.sent, all.received, percentile(every, 50), p99, percentile(every, 100));
    if (local) {
        const auto stats = local->stats();
        std::printf(", server relayed %llu, throttled %llu",
                    static_cast<unsigned long long>(stats.messages_relayed - relayed_before),
                    static_cast<unsigned long long>(stats.throttled_messages));
    }
    std::printf("; %s", cost_text.c_str());
    const double per_thousand_ms = all.received > 0 ? 1000.0 * cpu / (static_cast<double>(all.received) / 1000.0) : 0;
    if (probe && all.received > 0) std::printf("; %.2f ms server CPU per 1,000 relayed", per_thousand_ms);
    // In-process, the service's threads are not the driver's.
    if (local) all.driver_cpu_seconds -= cpu;
    std::printf("; driver CPU %.2f s (%.0f %% of one core), waited %.2f s for a core\n", all.driver_cpu_seconds,
                100.0 * all.driver_cpu_seconds / std::max(elapsed, 1e-9), all.driver_waiting_seconds);
    if (all.latency_ms.size() > 1) {
        std::printf("relay per host:");
        for (const auto& [port, values] : all.latency_ms)
            std::printf(" %u: p50 %.3f ms p99 %.3f ms (%zu)", static_cast<unsigned>(port), percentile(values, 50),
                        percentile(values, 99), values.size());
        std::printf("\n");
    }
    const std::string load = std::to_string(o.relay_rooms) + " rooms x " +
                             std::to_string(static_cast<int>(o.relay_rate)) + " msg/s per player";
    const double delivered = all.sent > 0 ? static_cast<double>(all.received) / static_cast<double>(all.sent) : 0;
    // A tail of what arrived says nothing when much did not: then it fails.
    const bool delivered_enough = delivered >= 0.999;
    std::printf("relay: %.3f %% delivered\n", 100 * delivered);
    record_figure(o, "relay_p50", delivered_enough ? percentile(every, 50) : 1e9, "ms", load);
    record_figure(o, "relay_p99", delivered_enough ? p99 : 1e9, "ms", load);
    record_figure(o, "relay_delivered", 100 * delivered, "%", load);
    if (probe && all.received > 0) record_figure(o, "relay_cpu_per_1000", per_thousand_ms, "ms", load);
}

// The figures of every transport, one column each.
void print_side_by_side(const std::vector<Transport>& transports,
                        const std::vector<std::map<std::string, double>>& figures) {
    struct Row {
        const char* figure;
        const char* what;
        const char* format;
    };
    const Row rows[] = {
        {"sessions_held", "sessions held", "%12.0f"},
        {"churn_per_second", "churn, rooms created and joined per second", "%12.0f"},
        {"relay_p50", "relay p50, ms", "%12.3f"},
        {"relay_p99", "relay p99, ms", "%12.3f"},
        {"relay_cpu_per_1000", "server CPU per 1,000 relayed, ms", "%12.2f"},
    };
    std::printf("\nside by side %-32s", "");
    for (Transport t : transports) std::printf("%12s", t == Transport::WebSocket ? "WebSocket" : "UDP");
    std::printf("\n");
    for (const Row& row : rows) {
        const bool any = std::any_of(figures.begin(), figures.end(),
                                     [&](const auto& f) { return f.contains(row.figure); });
        if (!any) continue;
        std::printf("%-45s", row.what);
        for (const auto& f : figures) {
            const auto it = f.find(row.figure);
            if (it == f.end()) std::printf("%12s", "-");
            else if (it->second >= 1e9) std::printf("%12s", "lost > 0.1 %");
            else std::printf(row.format, it->second);
        }
        std::printf("\n");
    }
}

}  // namespace
}  // namespace korvalin::bench

int main(int argc, char** argv) {
    using namespace korvalin;
    // Short sleeps of the relay's bots end when asked, not up to 50 us later.
    prctl(PR_SET_TIMERSLACK, 1000UL);
    bench::Options o;
    CLI::App app{"bench_net_load: load driver for the room service (loopback only, bounded)"};
    app.allow_extras();  // scripts/run-benchmarks passes Google Benchmark flags; they mean nothing here
    app.add_option("--host", o.host, "address of a korvalin-server on this machine (127.x only)")
        ->capture_default_str();
    app.add_option("--port", o.port, "load a korvalin-server at this port (0: run one in this process)");
    app.add_option("--transport", o.transports,
                   "udp, websocket, or both (udp,websocket): each phase runs over each, and the figures are\n"
                   "printed side by side at the end")
        ->capture_default_str();
    app.add_option("--ws-port", o.ws_port, "the WebSocket door of the korvalin-server at --port (its --ws-port)");
    app.add_option("--room-hosts", o.room_hosts, "room hosts of the service run in this process")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    app.add_option("--also-port", o.more_ports,
                   "another node of the same deployment: bots connect to the ports in turn");
    app.add_option("--server-pid", o.server_pids,
                   "korvalin-server processes, for their CPU time and memory from /proc");
    app.add_option("--phases", o.phases, "which measurements, in order: sessions, churn, relay")->capture_default_str();
    app.add_option("--driver-threads", o.driver_threads, "threads driving the relay bots")
        ->check(CLI::Range(1, 32))
        ->capture_default_str();
    app.add_option("--sessions", o.sessions, "connections to hold at once")
        ->check(CLI::Range(1, 60000))
        ->capture_default_str();
    app.add_option("--hold-seconds", o.hold_seconds, "how long to hold them")
        ->check(CLI::Range(0.0, 60.0))
        ->capture_default_str();
    app.add_option("--churn-pairs", o.churn_pairs, "pairs creating and joining rooms")
        ->check(CLI::Range(1, 2000))
        ->capture_default_str();
    app.add_option("--churn-seconds", o.churn_seconds, "how long they do it")
        ->check(CLI::Range(0.5, 60.0))
        ->capture_default_str();
    app.add_option("--relay-rooms", o.relay_rooms, "two-player rooms exchanging messages")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();
    app.add_option("--relay-seconds", o.relay_seconds, "how long they exchange")
        ->check(CLI::Range(0.5, 60.0))
        ->capture_default_str();
    app.add_option("--relay-rate", o.relay_rate, "messages per second per player")
        ->check(CLI::Range(1.0, 60.0))
        ->capture_default_str();
    app.add_flag("--unreliable", o.unreliable, "send the relay messages unreliably");
    std::string shard = "0/1";
    app.add_option("--shard", shard,
                   "K/N: this process drives share K (0 to N-1) of the relay rooms, for N processes run by hand")
        ->capture_default_str();
    app.add_option("--drivers", o.drivers,
                   "fork this many driver processes for the relay, results merged (needs --port)")
        ->check(CLI::Range(0, 64));
    app.add_option("--driver-cpus", o.driver_cpus, "cores for the driver processes, one each in turn (e.g. 4-13)");
    app.add_option("--driver-poll-us", o.driver_poll_us,
                   "relay bots look for datagrams this often, as game clients poll each frame (0: they sleep on\n"
                   "their sockets and wake on each datagram)")
        ->check(CLI::Range(0, 10000))
        ->capture_default_str();
    app.add_option("--setup-rate", o.setup_rate,
                   "connections and room creations per second while setting up the relay rooms")
        ->check(CLI::Range(10.0, 100000.0))
        ->capture_default_str();
    app.add_flag("--record", o.record, "add the figures to $KORVALIN_BENCH_FIGURES for the make bench summary");
    app.add_option("--record-as", o.record_as,
                   "the recorded figures' names: NAME_figure over UDP, NAME_ws_figure over WebSocket")
        ->capture_default_str();

    CLI11_PARSE(app, argc, argv);
    if (std::sscanf(shard.c_str(), "%d/%d", &o.shard, &o.shards) != 2 || o.shards < 1 || o.shard < 0 ||
        o.shard >= o.shards) {
        std::fprintf(stderr, "bench_net_load: --shard wants K/N with 0 <= K < N\n");
        return 1;
    }
    if (o.drivers > 0 && (o.port == 0 || o.shards > 1)) {
        std::fprintf(stderr,
                     "bench_net_load: --drivers loads a korvalin-server (--port) and shares out every room itself\n");
        return 1;
    }
    if (!o.driver_cpus.empty() && bench::parse_cpu_list(o.driver_cpus).empty()) {
        std::fprintf(stderr, "bench_net_load: --driver-cpus wants a list such as 4-13 or 4,5,6\n");
        return 1;
    }
    std::vector<bench::Transport> transports;
    for (std::size_t at = 0; at <= o.transports.size();) {
        const std::size_t comma = std::min(o.transports.find(',', at), o.transports.size());
        const std::string name = o.transports.substr(at, comma - at);
        at = comma + 1;
        if (name == "udp") transports.push_back(bench::Transport::Enet);
        else if (name == "websocket" || name == "ws") transports.push_back(bench::Transport::WebSocket);
        else {
            std::fprintf(stderr, "bench_net_load: --transport wants udp, websocket or udp,websocket, not '%s'\n",
                         name.c_str());
            return 1;
        }
    }
    const bool over_websocket = std::find(transports.begin(), transports.end(), bench::Transport::WebSocket) !=
                                transports.end();
    if (over_websocket && o.port != 0 && o.ws_port == 0) {
        std::fprintf(stderr, "bench_net_load: --transport websocket against --port needs the server's --ws-port\n");
        return 1;
    }
    if (over_websocket && !o.more_ports.empty()) {
        std::fprintf(stderr, "bench_net_load: over WebSocket it loads one node (no --also-port)\n");
        return 1;
    }
    if (o.host.rfind("127.", 0) != 0) {
        std::fprintf(stderr, "bench_net_load: only loopback addresses (127.x) may be loaded\n");
        return 1;
    }

    std::unique_ptr<server::RoomNode> local;
    std::optional<bench::ServerProbe> probe;
    if (!o.server_pids.empty()) probe = bench::ServerProbe::of_processes(o.server_pids);
    if (o.port == 0) {
        server::NodeConfig config;
        config.host.port = 0;
        config.host.max_sessions = 4079;
        config.room_hosts = o.room_hosts;
        // The driver measures capacity, and its churning bots are far busier
        // than any player: per-client budgets are lifted for them.
        config.host.limits.rooms_per_minute = 1e6;
        config.host.limits.messages_per_second = 1e6;
        config.host.limits.message_burst = 1e6;
        // Every bot comes from 127.0.0.1, and hundreds connect at once.
        config.host.max_peers_per_address = 4095;
        config.host.max_half_open = 1024;
        if (over_websocket) {
            config.host.websocket.enabled = true;
            config.host.websocket.port = 0;
            config.host.websocket.max_per_address = 4095;
            config.host.websocket.max_upgrading = 1024;
        }
        std::string error;
        local = server::RoomNode::start(config, nullptr, &error);
        if (!local) {
            std::fprintf(stderr, "bench_net_load: %s\n", error.c_str());
            return 1;
        }
        o.port = local->port();
        o.ws_port = local->ws_port();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the threads note their ids
        std::vector<long> threads;
        for (const auto& host : local->report()) threads.push_back(host.thread_id);
        probe = bench::ServerProbe::of_threads(threads);
        std::printf("room service in this process on 127.0.0.1:%u, %d room host(s) of at most 4079 sessions\n",
                    static_cast<unsigned>(o.port), o.room_hosts);
    }
    if (probe) std::printf("server CPU and memory: %s\n", probe->what().c_str());
    std::vector<std::map<std::string, double>> figures(transports.size());
    try {
        bool first = true;
        for (std::size_t at = 0; at <= o.phases.size();) {
            const std::size_t comma = std::min(o.phases.find(',', at), o.phases.size());
            const std::string phase = o.phases.substr(at, comma - at);
            at = comma + 1;
            if (phase != "sessions" && phase != "churn" && phase != "relay") {
                std::fprintf(stderr, "bench_net_load: unknown phase '%s'\n", phase.c_str());
                return 1;
            }
            // Each transport in turn, on the same service, so the figures compare.
            for (std::size_t t = 0; t < transports.size(); ++t) {
                if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(500));
                first = false;
                bench::Options run = o;
                run.transport = transports[t];
                run.figures = &figures[t];
                if (transports.size() > 1) std::printf("== %s over %s\n", phase.c_str(), run.transport_name());
                if (phase == "sessions") bench::measure_sessions(run, local.get(), probe);
                else if (phase == "churn") bench::measure_churn(run, probe);
                else bench::measure_relay(run, local.get(), probe);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_net_load: %s\n", e.what());
        return 1;
    }
    if (transports.size() > 1) bench::print_side_by_side(transports, figures);
    return 0;
}
