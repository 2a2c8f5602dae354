// bench_net_ws_relay: the relay over WebSocket beside the relay over UDP, in
// one run. A room service with a WebSocket door runs in this process on a
// free loopback port; --pairs two-player rooms over ENet, then as many over
// WebSocket, each sender sending --rate timestamped messages a second for
// --seconds. For each transport it prints the sessions held, the relay
// latency (p50, p99) and the service thread's CPU per 1,000 relayed messages.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/server_probe.h"
#include "platform/net/enet_room_client.h"
#include "platform/net/room_listener.h"
#include "server/room_service.h"
#include "tests/net/ws_test_client.h"

namespace {

using namespace korvalin;
using Clock = std::chrono::steady_clock;
// The code that marks a match message as a latency sample. Both receiving paths, the ENet listener
// and the WebSocket poll in main, compare against it, so a match message with another code adds
// nothing to the figures.
constexpr std::uint8_t kStampCode = 40;

// Sender and receiver live in one process and read the same steady clock, so the raw tick count in
// native byte order can travel as the payload and be subtracted on arrival. age_ms divides by 1e6,
// which relies on that clock ticking in nanoseconds.
std::vector<std::uint8_t> stamp_now() {
    const std::int64_t ns = Clock::now().time_since_epoch().count();
    std::vector<std::uint8_t> bytes(sizeof ns);
    std::memcpy(bytes.data(), &ns, sizeof ns);
    return bytes;
}

// Gives the milliseconds since stamp_now made the payload: a difference of 1,250,000 ns comes back
// as 1.25. A payload that is not exactly eight bytes gives -1, which no real age can be. The bytes
// are copied out because the vector's data is not an int64.
double age_ms(const std::vector<std::uint8_t>& bytes) {
    std::int64_t ns = 0;
    if (bytes.size() != sizeof ns) return -1;
    std::memcpy(&ns, bytes.data(), sizeof ns);
    return static_cast<double>(Clock::now().time_since_epoch().count() - ns) / 1e6;
}

// Takes the values by copy, as sorting would otherwise reorder the caller's samples. The rank is
// cut down to a whole index, with no interpolation: for ten samples p50 is 0.5 * 9 = 4.5, so index
// 4, and p99 is 8.91, so index 8, the second largest. No samples give 0, and p must stay within 0
// to 100.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1));
    return values[at];
}

struct Options {
    int pairs = 50;
    double rate = 50;
    double seconds = 3;
};

// `out` must be set before the listener is registered, since on_match_message writes through it
// unchecked. `connected` is never cleared again, so it says that the player reached the service
// once, not that it is still there.
struct Latencies : net::RoomListener {
    std::vector<double>* out = nullptr;
    bool connected = false;
    void on_connected_to_master() override { connected = true; }
    void on_match_message(const net::MatchMessage& m) override {
        if (m.code == kStampCode) out->push_back(age_ms(m.payload));
    }
};

// Ties a client to the listener that collects its samples. `ears` is declared after `client` and
// so is destroyed first; the destructor therefore has to unregister it while both still exist. The
// latencies vector is only pointed to and must outlive the player.
struct EnetPlayer {
    explicit EnetPlayer(std::uint16_t port, std::vector<double>& latencies) : client(settings(port)) {
        ears.out = &latencies;
        client.add_listener(ears);
    }
    ~EnetPlayer() { client.remove_listener(ears); }
    static net::ClientSettings settings(std::uint16_t port) {
        net::ClientSettings s;
        s.server_port = port;
        s.host_service_when_alone = false;
        return s;
    }
    net::EnetRoomClient client;
    Latencies ears;
};

// Polls until done() or ten seconds pass.
template <class Poll, class Done>
bool settle(Poll poll, Done done) {
    // The deadline is fixed once, and each pass polls before asking done(), so the answer reflects
    // what has just arrived. False means time ran out; the callers in main carry on regardless,
    // and the session count they print is the one measured.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Drives the senders at the rate for the time, polling everything between.
template <class Poll, class Send>
void drive(const Options& o, int senders, Poll poll, Send send) {
    // At 50 messages a second the gap is 20 ms, so a 3 s run has rounds due at 0, 20, up to 2,980
    // ms: 150 for each sender. The rate must be above zero, which the option's range check
    // ensures.
    const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.rate));
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    auto next = start;
    // Spins without sleeping, so a waiting message is picked up at once and no sleep is added to
    // its measured latency.
    while (Clock::now() < end) {
        if (Clock::now() >= next) {
            for (int i = 0; i < senders; ++i) send(i);
            // Steps from the due time, not from now. A round that ran 30 ms late leaves the next
            // one already due, so the loop catches up over the following passes and the average
            // rate holds, with a poll between rounds.
            next += gap;
        }
        poll();
    }
    // The last messages' way back.
    const auto drain = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < drain) poll();
}

// The measurements of one transport. `relayed` and `cpu_seconds` are differences between readings
// taken around the drive, while `sent` is counted by the senders and the number of latencies is
// what the receivers saw.
struct Figures {
    std::size_t sessions = 0;
    std::size_t sent = 0;
    std::uint64_t relayed = 0;
    std::vector<double> latencies;
    double cpu_seconds = 0;
};

// The CPU figure turns seconds into milliseconds and divides by thousands of messages: 0.03 s over
// 7,500 relayed is 30 / 7.5 = 4.00 ms. With nothing relayed it prints 0 in place of dividing by
// zero.
void report(const char* transport, const Figures& f) {
    std::printf("%-9s sessions held %zu; sent %zu, received %zu, relayed by the service %llu; latency p50 %.3f ms, "
                "p99 %.3f ms; %.2f ms service CPU per 1,000 relayed\n",
                transport, f.sessions, f.sent, f.latencies.size(), static_cast<unsigned long long>(f.relayed),
                percentile(f.latencies, 50), percentile(f.latencies, 99),
                f.relayed ? f.cpu_seconds * 1000.0 / (static_cast<double>(f.relayed) / 1000.0) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"bench_net_ws_relay: relay latency and service CPU over WebSocket beside UDP, on loopback"};
    app.add_option("--pairs", o.pairs, "two-player rooms per transport")->check(CLI::Range(1, 500));
    app.add_option("--rate", o.rate, "messages each sender sends per second")->check(CLI::Range(1.0, 1000.0));
    app.add_option("--seconds", o.seconds, "how long each transport is driven")->check(CLI::Range(0.5, 60.0));
    app.allow_extras();  // scripts/run-benchmarks passes Google Benchmark flags; they mean nothing here
    CLI11_PARSE(app, argc, argv);

    server::ServerConfig config;
    config.bind_address = "127.0.0.1";
    // Port 0 lets the system choose a free port, here and for the WebSocket door; the players ask
    // the service for the real ones once it has started.
    config.port = 0;
    config.websocket.enabled = true;
    config.websocket.port = 0;
    // Every bot comes from 127.0.0.1.
    config.max_peers_per_address = 4095;
    config.websocket.max_per_address = 4095;
    // Four times the sending rate, 200 a second by default, leaves room for the bursts in which
    // drive() catches up after a delay.
    config.limits.messages_per_second = o.rate * 4;
    config.limits.message_burst = o.rate * 4;
    std::string error;
    auto service = server::RoomServiceThread::start(config, nullptr, &error);
    if (!service) {
        std::fprintf(stderr, "bench_net_ws_relay: %s\n", error.c_str());
        return 1;
    }
    // The thread id is 0 until the service thread has published it, and the probe below needs the
    // real one to measure that thread alone, apart from the bots polled on this thread.
    settle([] {}, [&] { return service->thread_id() != 0; });
    const auto probe = bench::ServerProbe::of_threads({service->thread_id()});

    // UDP: the game's own client layer.
    Figures udp;
    {
        // The players sit in an inner scope so that they are gone before the WebSocket half
        // begins, while `udp`, whose vector they write into, outlives them.
        std::vector<std::unique_ptr<EnetPlayer>> players;
        for (int i = 0; i < 2 * o.pairs; ++i)
            players.push_back(std::make_unique<EnetPlayer>(service->port(), udp.latencies));
        auto poll = [&] {
            for (auto& p : players) p->client.poll();
        };
        for (auto& p : players) p->client.connect("0.1");
        settle(poll,
               [&] { return std::all_of(players.begin(), players.end(), [](auto& p) { return p->ears.connected; }); });
        // Pair i is players 2i, who creates the room and later sends, and 2i + 1, who joins: pair
        // 3 is players 6 and 7 in room "u3".
        for (int i = 0; i < o.pairs; ++i) players[2 * i]->client.create_room("u" + std::to_string(i), {2, true, true});
        // Joins wait until every creator is in its room; a join sent earlier could reach the
        // service before the room exists.
        settle(poll, [&] {
            for (int i = 0; i < o.pairs; ++i)
                if (!players[2 * i]->client.in_room()) return false;
            return true;
        });
        for (int i = 0; i < o.pairs; ++i) players[2 * i + 1]->client.join_room("u" + std::to_string(i));
        settle(poll, [&] {
            return std::all_of(players.begin(), players.end(), [](auto& p) { return p->client.player_count() == 2; });
        });
        udp.sessions = service->stats_after_next_turn().sessions;
        // The baselines are read after the rooms are full, so connecting and joining are not
        // charged to the relay.
        const auto relayed_before = service->stats_after_next_turn().messages_relayed;
        const double cpu_before = probe.read().cpu_seconds;
        drive(o, o.pairs, poll, [&](int i) {
            udp.sent += players[2 * i]->client.send_message(kStampCode, stamp_now(), net::Delivery::Reliable);
        });
        // Read while the players are still connected, which keeps the cost of their leaving out of
        // the figure.
        udp.cpu_seconds = probe.read().cpu_seconds - cpu_before;
        udp.relayed = service->stats_after_next_turn().messages_relayed - relayed_before;
    }
    // Waits for the UDP sessions to end, so that they neither count among the WebSocket sessions
    // nor take CPU during the second measurement.
    settle([] {}, [&] { return service->stats().sessions == 0; });

    // WebSocket: the same wire messages, one binary message each.
    Figures ws;
    {
        std::vector<std::unique_ptr<net::testing::WsTestClient>> players;
        for (int i = 0; i < 2 * o.pairs; ++i) {
            players.push_back(std::make_unique<net::testing::WsTestClient>(service->ws_port()));
            players.back()->send(net::wire::Hello{"0.1"});
        }
        // Remembers who has entered a room, because poll() empties each `received` list and the
        // message would be gone by the time settle() asks.
        std::vector<bool> joined(players.size(), false);
        auto poll = [&] {
            for (std::size_t i = 0; i < players.size(); ++i) {
                auto& p = players[i];
                p->poll();
                for (const auto& m : p->received) {
                    if (std::holds_alternative<net::wire::RoomJoined>(m)) joined[i] = true;
                    if (const auto* match = std::get_if<net::wire::Match>(&m); match && match->code == kStampCode)
                        ws.latencies.push_back(age_ms(match->payload));
                }
                // Without this, the next poll would count the same stamps again, each time with a
                // greater age.
                p->received.clear();
            }
        };
        for (int i = 0; i < o.pairs; ++i)
            players[2 * i]->send(net::wire::CreateRoom{"w" + std::to_string(i), {2, true, true}});
        settle(poll, [&] {
            for (int i = 0; i < o.pairs; ++i)
                if (!joined[static_cast<std::size_t>(2 * i)]) return false;
            return true;
        });
        for (int i = 0; i < o.pairs; ++i) players[2 * i + 1]->send(net::wire::JoinRoom{"w" + std::to_string(i)});
        settle(poll, [&] { return std::all_of(joined.begin(), joined.end(), [](bool j) { return j; }); });
        ws.sessions = service->stats_after_next_turn().sessions;
        const auto relayed_before = service->stats_after_next_turn().messages_relayed;
        const double cpu_before = probe.read().cpu_seconds;
        drive(o, o.pairs, poll, [&](int i) {
            players[2 * i]->send(net::wire::Match{1, 0, 0, kStampCode, stamp_now()});
            ++ws.sent;
        });
        ws.cpu_seconds = probe.read().cpu_seconds - cpu_before;
        ws.relayed = service->stats_after_next_turn().messages_relayed - relayed_before;
    }
    std::printf("bench_net_ws_relay: %d pairs per transport, %.0f messages a second each, %.1f s\n", o.pairs, o.rate,
                o.seconds);
    report("UDP", udp);
    report("WebSocket", ws);
    return 0;
}
