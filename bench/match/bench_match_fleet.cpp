// A fleet of bot pairs playing whole matches against the room service in
// this process (loopback only, a free port): each pair connects with the
// game's client layer, joins the lobby, one bot creates a room and the other
// joins it, both publish their towers as the game does, the "fight" is a run
// of floor-loss messages each way, and the match ends when one bot leaves
// and the other hears it. Reports matches per second and the latency of the
// match messages (p50, p99). Bounded in matches and seconds.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/tower_sync.h"
#include "platform/net/enet_room_client.h"
#include "server/room_service.h"

namespace korvalin::bench {
namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p / 100 * static_cast<double>(v.size() - 1) + 0.5))];
}

// One bot: the client layer and what it has heard.
struct Bot : net::RoomListener {
    explicit Bot(std::uint16_t port) : client(settings(port)) { client.add_listener(*this); }
    ~Bot() override { client.remove_listener(*this); }
    static net::ClientSettings settings(std::uint16_t port) {
        net::ClientSettings s;
        s.server_port = port;
        s.host_service_when_alone = false;
        return s;
    }
    void on_connected_to_master() override { client.join_lobby(); }
    void on_joined_lobby() override { in_lobby = true; }
    void on_joined_room() override { in_room = true; }
    void on_player_left(const net::Player&) override { opponent_left = true; }
    void on_object_instantiated(const net::NetworkObject& o) override {
        if (o.template_name == TowerSync::kTowerTemplate) opponent_tower = o.id;
    }
    void on_match_message(const net::MatchMessage& m) override {
        if (m.code != TowerSync::kFloorLostCode || m.payload.size() != 5) return;
        const std::uint32_t seq = m.payload[0] | (m.payload[1] << 8);
        if (auto it = sent_at_by_peer->find(seq); it != sent_at_by_peer->end())
            latencies->push_back(std::chrono::duration<double, std::milli>(Clock::now() - it->second).count());
        ++received;
    }
    net::EnetRoomClient client;
    bool in_lobby = false, in_room = false, opponent_left = false;
    net::ObjectId own_tower = 0, opponent_tower = 0;
    int received = 0;
    std::map<std::uint32_t, Clock::time_point> sent_at;
    std::map<std::uint32_t, Clock::time_point>* sent_at_by_peer = nullptr;
    std::vector<double>* latencies = nullptr;
};

// A match from lobby to result, as a little state machine polled by the fleet.
struct Match {
    enum class Step { Lobby, Room, Towers, Fight, Leaving, Done };
    Match(std::uint16_t port, int number, int losses, std::vector<double>& latencies)
        : a(port), b(port), room("match" + std::to_string(number)), losses_each(losses) {
        a.sent_at_by_peer = &b.sent_at;
        b.sent_at_by_peer = &a.sent_at;
        a.latencies = b.latencies = &latencies;
        a.client.connect("0.1");
        b.client.connect("0.1");
    }
    void send_loss(Bot& from, std::uint32_t seq) {
        from.sent_at[seq] = Clock::now();
        const std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(seq), static_cast<std::uint8_t>(seq >> 8), 0, 0, 1};
        from.client.send_message(TowerSync::kFloorLostCode, payload, net::Delivery::Reliable, from.own_tower);
    }
    void advance() {
        a.client.poll();
        b.client.poll();
        switch (step) {
        case Step::Lobby:
            if (a.in_lobby && b.in_lobby) {
                a.client.create_room(room, {});
                step = Step::Room;
            }
            break;
        case Step::Room:
            if (a.in_room && !b.in_room && b.client.state() == net::ClientState::InLobby && !joining) {
                b.client.join_room(room);
                joining = true;
            }
            if (a.in_room && b.in_room && a.client.player_count() == 2) {
                const auto tower = TowerSync::encode({2, {1, 2, 3, 0, 0}});
                a.own_tower = a.client.instantiate(TowerSync::kTowerTemplate, tower);
                b.own_tower = b.client.instantiate(TowerSync::kTowerTemplate, tower);
                step = Step::Towers;
            }
            break;
        case Step::Towers:
            if (a.opponent_tower && b.opponent_tower) step = Step::Fight;
            break;
        case Step::Fight:
            if (sent < losses_each) {
                ++sent;
                send_loss(a, static_cast<std::uint32_t>(sent));
                send_loss(b, static_cast<std::uint32_t>(sent));
            } else if (a.received >= losses_each && b.received >= losses_each) {
                b.client.leave_room();
                step = Step::Leaving;
            }
            break;
        case Step::Leaving:
            if (a.opponent_left) {
                a.client.disconnect();
                b.client.disconnect();
                step = Step::Done;
            }
            break;
        case Step::Done: break;
        }
    }
    Bot a, b;
    std::string room;
    int losses_each;
    int sent = 0;
    bool joining = false;
    Step step = Step::Lobby;
};

}  // namespace
}  // namespace korvalin::bench

int main(int argc, char** argv) {
    using namespace korvalin;
    CLI::App app{"Whole two-player matches by bot pairs against the room service in this process (loopback)"};
    int pairs = 32, matches = 256, losses = 20;
    double seconds = 30;
    // The service lets one address hold at most 64 connections: 32 pairs from this machine.
    app.add_option("--pairs", pairs, "matches played at once (1 to 32)")->check(CLI::Range(1, 32));
    app.add_option("--matches", matches, "matches in all (1 to 100000)")->check(CLI::Range(1, 100000));
    app.add_option("--losses", losses, "floor-loss messages each bot sends in a match (1 to 1000)")->check(CLI::Range(1, 1000));
    app.add_option("--seconds", seconds, "give up after this long (1 to 600)")->check(CLI::Range(1.0, 600.0));
    CLI11_PARSE(app, argc, argv);

    server::ServerConfig config;
    config.port = 0;
    // The bots churn rooms far faster than players: the per-client budgets are lifted.
    config.limits.messages_per_second = 100000;
    config.limits.message_burst = 100000;
    config.limits.rooms_per_minute = 100000;
    std::string error;
    auto service = server::RoomServiceThread::start(config, {}, &error);
    if (!service) {
        std::fprintf(stderr, "bench_match_fleet: the room service did not start: %s\n", error.c_str());
        return 1;
    }
    std::vector<double> latencies;
    std::vector<std::unique_ptr<bench::Match>> running;
    int started = 0, finished = 0;
    const auto begin = bench::Clock::now();
    const auto deadline = begin + std::chrono::duration_cast<bench::Clock::duration>(std::chrono::duration<double>(seconds));
    while (finished < matches && bench::Clock::now() < deadline) {
        while (static_cast<int>(running.size()) < pairs && started < matches)
            running.push_back(std::make_unique<bench::Match>(service->port(), started++, losses, latencies));
        for (auto& m : running) m->advance();
        const auto done = std::remove_if(running.begin(), running.end(), [](const auto& m) { return m->step == bench::Match::Step::Done; });
        finished += static_cast<int>(std::distance(done, running.end()));
        running.erase(done, running.end());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double elapsed = std::chrono::duration<double>(bench::Clock::now() - begin).count();
    std::printf("matches: %d finished of %d in %.2f s (%d at once): %.1f matches/s\n", finished, matches, elapsed, pairs,
                finished / elapsed);
    std::printf("match messages: %zu, latency p50 %.3f ms, p99 %.3f ms\n", latencies.size(), bench::percentile(latencies, 50),
                bench::percentile(latencies, 99));
    return finished == matches ? 0 : 1;
}
