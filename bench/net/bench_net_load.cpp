// Load driver for the room service: its own bots on ENet, loopback only,
// bounded in count and time. Three measurements:
//   sessions  connections held at once (hello answered, still open after the hold)
//   churn     rooms created and joined per second by pairs of bots
//   relay     latency of match messages (p50, p99) in many two-player rooms,
//             each player sending 20 messages a second
// By default it starts the service in this process on a free port; with
// --port it loads a korvalin-server already running on this machine.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bot_fleet.h"
#include "platform/net/transport/enet_library.h"
#include "server/room_service.h"

namespace korvalin::bench {
namespace {

namespace wire = net::wire;

struct Options {
    std::uint16_t port = 0;  // 0: run the service in this process
    int sessions = 4000;
    double hold_seconds = 3;
    int churn_pairs = 100;
    double churn_seconds = 5;
    int relay_rooms = 200;
    double relay_seconds = 10;
    double relay_rate = 20;
    bool unreliable = false;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

// Services the fleet until done() or the time is up; sleeps a little when idle.
template <class Done>
bool drive(BotFleet& fleet, double seconds, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const int handled = fleet.service();
        if (done()) return true;
        if (handled == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

void settle(BotFleet& fleet, double seconds) {
    drive(fleet, seconds, [] { return false; });
}

void measure_sessions(const Options& o, const server::RoomServiceThread* local) {
    BotFleet fleet("127.0.0.1", o.port);
    const auto start = std::chrono::steady_clock::now();
    fleet.add_bots(o.sessions);
    drive(fleet, 30, [&] { return fleet.welcomed() + fleet.lost() >= o.sessions; });
    const double connect_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int welcomed = fleet.welcomed();
    settle(fleet, o.hold_seconds);
    const int held = fleet.welcomed();
    std::printf("sessions: requested %d, welcomed %d in %.2f s, held %d after %.1f s", o.sessions, welcomed, connect_s,
                held, o.hold_seconds);
    if (local) std::printf(", server counts %llu", static_cast<unsigned long long>(local->stats().sessions));
    std::printf("\n");
    fleet.disconnect_all();
}

void measure_churn(const Options& o) {
    BotFleet fleet("127.0.0.1", o.port);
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
    const auto start = std::chrono::steady_clock::now();
    for (auto& bot : fleet.bots())
        if (bot.index % 2 == 0 && bot.welcomed) begin_cycle(bot, now_ns());
    settle(fleet, o.churn_seconds);
    running = false;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("churn: %d pairs, %d rooms created and joined in %.1f s = %.0f per second; "
                "create-to-both-joined p50 %.2f ms, p99 %.2f ms; refusals %d\n",
                o.churn_pairs, completed, elapsed, completed / elapsed, percentile(cycle_ms, 50),
                percentile(cycle_ms, 99), refused);
    fleet.disconnect_all();
}

void measure_relay(const Options& o, const server::RoomServiceThread* local) {
    BotFleet fleet("127.0.0.1", o.port);
    const int bots = o.relay_rooms * 2;
    std::vector<double> latency_ms;
    latency_ms.reserve(static_cast<std::size_t>(bots * o.relay_rate * o.relay_seconds * 1.1));
    int in_rooms = 0;
    long long received = 0;
    bool measuring = false;
    fleet.on_message([&](Bot& bot, const wire::ServerMessage& m, std::int64_t now) {
        auto& all = fleet.bots();
        if (const auto* joined = std::get_if<wire::RoomJoined>(&m)) {
            bot.actor = joined->local_actor;
            ++in_rooms;
            if (bot.index % 2 == 0) fleet.send(all[static_cast<std::size_t>(bot.index + 1)], wire::JoinRoom{joined->name});
        } else if (const auto* match = std::get_if<wire::Match>(&m)) {
            if (!measuring || match->payload.size() < sizeof(std::int64_t)) return;
            std::int64_t sent = 0;
            std::memcpy(&sent, match->payload.data(), sizeof sent);
            latency_ms.push_back(static_cast<double>(now - sent) / 1e6);
            ++received;
        }
    });
    fleet.add_bots(bots);
    drive(fleet, 30, [&] { return fleet.welcomed() + fleet.lost() >= bots; });
    for (auto& bot : fleet.bots())
        if (bot.index % 2 == 0) fleet.send(bot, wire::CreateRoom{"relay-" + std::to_string(bot.index / 2), {2, true, true}});
    drive(fleet, 30, [&] { return in_rooms >= bots; });

    const auto interval_ns = static_cast<std::int64_t>(1e9 / o.relay_rate);
    const std::int64_t start = now_ns();
    for (auto& bot : fleet.bots()) bot.next_send_ns = start + interval_ns * bot.index / std::max(1, bots);
    const std::int64_t end = start + static_cast<std::int64_t>(o.relay_seconds * 1e9);
    long long sent = 0;
    measuring = true;
    std::vector<std::uint8_t> payload(32, 0);
    while (now_ns() < end) {
        const std::int64_t now = now_ns();
        for (auto& bot : fleet.bots()) {
            if (bot.actor == 0 || now < bot.next_send_ns) continue;
            bot.next_send_ns += interval_ns;
            const std::int64_t stamp = now_ns();
            std::memcpy(payload.data(), &stamp, sizeof stamp);
            fleet.send(bot, wire::Match{static_cast<std::uint16_t>(bot.actor), 0, 0, 1, payload}, !o.unreliable);
            ++sent;
        }
        if (fleet.service() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // Let the last messages arrive before counting.
    settle(fleet, 0.3);
    measuring = false;
    std::printf("relay: %d rooms, %d in rooms, %.0f msg/s per player, %s; sent %lld, received %lld; "
                "latency p50 %.3f ms, p99 %.3f ms, max %.3f ms",
                o.relay_rooms, in_rooms, o.relay_rate, o.unreliable ? "unreliable" : "reliable", sent, received,
                percentile(latency_ms, 50), percentile(latency_ms, 99), percentile(latency_ms, 100));
    if (local) {
        const auto stats = local->stats();
        std::printf(", server relayed %llu, throttled %llu", static_cast<unsigned long long>(stats.messages_relayed),
                    static_cast<unsigned long long>(stats.throttled_messages));
    }
    std::printf("\n");
    fleet.disconnect_all();
}

}  // namespace
}  // namespace korvalin::bench

int main(int argc, char** argv) {
    using namespace korvalin;
    bench::Options o;
    CLI::App app{"bench_net_load: load driver for the room service (loopback only, bounded)"};
    app.allow_extras();  // scripts/run-benchmarks passes Google Benchmark flags; they mean nothing here
    app.add_option("--port", o.port, "load a korvalin-server on 127.0.0.1 at this port (0: run one in this process)");
    app.add_option("--sessions", o.sessions, "connections to hold at once")->check(CLI::Range(1, 16000))->capture_default_str();
    app.add_option("--hold-seconds", o.hold_seconds, "how long to hold them")->check(CLI::Range(0.0, 60.0))->capture_default_str();
    app.add_option("--churn-pairs", o.churn_pairs, "pairs creating and joining rooms")->check(CLI::Range(1, 2000))->capture_default_str();
    app.add_option("--churn-seconds", o.churn_seconds, "how long they do it")->check(CLI::Range(0.5, 60.0))->capture_default_str();
    app.add_option("--relay-rooms", o.relay_rooms, "two-player rooms exchanging messages")->check(CLI::Range(1, 2000))->capture_default_str();
    app.add_option("--relay-seconds", o.relay_seconds, "how long they exchange")->check(CLI::Range(0.5, 60.0))->capture_default_str();
    app.add_option("--relay-rate", o.relay_rate, "messages per second per player")->check(CLI::Range(1.0, 60.0))->capture_default_str();
    app.add_flag("--unreliable", o.unreliable, "send the relay messages unreliably");
    CLI11_PARSE(app, argc, argv);

    std::unique_ptr<server::RoomServiceThread> local;
    if (o.port == 0) {
        server::ServerConfig config;
        config.port = 0;
        config.max_sessions = 4079;
        // The driver measures capacity, and its churning bots are far busier
        // than any player: per-client budgets are lifted for them.
        config.limits.rooms_per_minute = 1e6;
        config.limits.messages_per_second = 1e6;
        config.limits.message_burst = 1e6;
        // Every bot comes from 127.0.0.1, and thousands connect at once.
        config.max_peers_per_address = 4095;
        config.max_half_open = 1024;
        std::string error;
        local = server::RoomServiceThread::start(config, nullptr, &error);
        if (!local) {
            std::fprintf(stderr, "bench_net_load: %s\n", error.c_str());
            return 1;
        }
        o.port = local->port();
        std::printf("room service in this process on 127.0.0.1:%u (one ENet host: at most 4079 sessions)\n",
                    static_cast<unsigned>(o.port));
    }
    try {
        bench::measure_sessions(o, local.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        bench::measure_churn(o);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        bench::measure_relay(o, local.get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_net_load: %s\n", e.what());
        return 1;
    }
    return 0;
}
