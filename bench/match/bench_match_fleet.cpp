// A fleet of bot pairs playing whole matches against the room service:
// lobby, join, fight and result, with the game's client layer and the
// messages the game sends (see match_pair.h). The service is one in this
// process (loopback, a free port) or a korvalin-server on this machine
// (--port). Matches start at a set rate (--rate) with at most --pairs at
// once. Reports, per phase and overall, matches per second and the latency
// of the messages (p50, p99), and checks that the service recorded each
// result once. Bounded in matches and seconds.
#include <CLI/CLI.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/bench_figures.h"
#include "match_pair.h"
#include "net/server_probe.h"
#include "server/room_service.h"

namespace korvalin::bench {
namespace {

struct Options {
    int pairs = 32;
    int matches = 128;
    double rate = 0;  // matches started a second; 0: whenever a pair is free
    double seconds = 60;
    int port = 0;  // 0: the service in this process
    long server_pid = 0;
    int waiting_rooms = 0;  // rooms held open by one bot each for the whole run
    bool record = false;
    MatchPlan plan;
};

// User and system time of all threads in the process. With the service in this process its work is
// counted too, so the fleet's CPU figure then holds both sides; with --port it is the fleet alone.
double cpu_seconds_of_this_process() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Bots that each open a room and wait in it for the whole run, so that every
// room list holds that many rooms more, as a busy service's does.
class WaitingRooms {
public:
    // Connecting only begins here: a bot reaches the lobby, and can ask for its room, through
    // later calls of poll.
    WaitingRooms(std::uint16_t port, int count, const std::string& prefix) {
        for (int i = 0; i < count; ++i) {
            bots_.push_back(std::make_unique<Bot>(port, unused_));
            bots_.back()->client.connect("0.1");
            names_.push_back(prefix + std::to_string(i + 1));
        }
        asked_.assign(bots_.size(), false);
    }
    // Has to be called again and again, in the wait before the matches and in each turn of the
    // main loop. asked_ keeps a bot from asking twice, since in_lobby may still be true while the
    // answer to its first request is on the way.
    void poll() {
        for (std::size_t i = 0; i < bots_.size(); ++i) {
            Bot& bot = *bots_[i];
            bot.client.poll();
            if (bot.in_lobby && !asked_[i]) {
                bot.client.create_room(names_[i], {});
                asked_[i] = true;
            }
        }
    }
    // True with no bots at all, so the default of 0 rooms passes main's wait at once.
    bool all_open() const {
        return std::all_of(bots_.begin(), bots_.end(), [](const auto& bot) { return bot->in_room; });
    }

private:
    // Stands before bots_ so that it is built before the bots that are given it and destroyed
    // after them.
    FleetSamples unused_;  // their requests are not the matches' figures
    std::vector<std::unique_ptr<Bot>> bots_;
    std::vector<std::string> names_;
    std::vector<bool> asked_;
};

std::string rate_text(double rate) {
    if (rate <= 0) return "as fast as they go";
    char text[64];
    std::snprintf(text, sizeof text, "%g started a second", rate);
    return text;
}

void print_spread(const char* label, const std::vector<double>& ms) {
    if (ms.empty()) return;
    // With 128 samples p99 is index 126 (0.99 * 127 + 0.5 = 126.23, cut down), the second largest.
    std::printf("  %-52s p50 %8.3f ms  p99 %8.3f ms  (%zu)\n", label, percentile(ms, 50), percentile(ms, 99),
                ms.size());
}

void report(const FleetSamples& s, double elapsed) {
    // Both label tables are indexed by phase number and must keep the order of Phase. An empty
    // label marks a kind of sample the phase is not expected to have; print_spread leaves the line
    // out when there are none.
    const char* round_trip[kPhases] = {"join lobby -> lobby joined (round trip)",
                                       "create / join room -> room joined (round trip)", "", ""};
    const char* one_way[kPhases] = {"", "tower, messages 3, 4 sent -> other bot has it (one way)",
                                    "shot / floor loss sent -> other bot has it (one way)",
                                    "result sent -> winner has it (one way)"};
    for (int i = 0; i < kPhases; ++i) {
        const PhaseSamples& p = s.phases[static_cast<std::size_t>(i)];
        std::printf("%-6s %d matches through it, %.1f matches/s\n", phase_name(static_cast<Phase>(i)), p.completed,
                    p.completed / elapsed);
        print_spread("phase length per match", p.duration_ms);
        print_spread(round_trip[i], p.round_trip_ms);
        print_spread(one_way[i], p.one_way_ms);
    }
}

}  // namespace
}  // namespace korvalin::bench

// Runs in order: the service or the probe of an outside one, the waiting rooms, the timed loop
// that advances every pair on this one thread, then the report. Returns 1 when the service or the
// waiting rooms do not come up, or when a closing check fails.
int main(int argc, char** argv) {
    using namespace korvalin;
    using namespace korvalin::bench;
    CLI::App app{
        "Whole two-player matches (lobby, join, fight, result) by bot pairs against the room service (loopback)"};
    app.allow_extras();  // scripts/run-benchmarks passes Google Benchmark flags; they mean nothing here
    Options o;
    app.add_option("--pairs", o.pairs,
                   "matches played at once (1 to 256; more than 32 against korvalin-server needs "
                   "its --max-peers-per-address raised)")
        ->check(CLI::Range(1, 256));
    app.add_option("--matches", o.matches, "matches in all (1 to 100000)")->check(CLI::Range(1, 100000));
    app.add_option("--rate", o.rate, "matches started a second (0: as fast as the pairs allow)")
        ->check(CLI::Range(0.0, 10000.0));
    app.add_option("--shots", o.plan.shots, "shots that bring the losing tower down (1 to 1000)")
        ->check(CLI::Range(1, 1000));
    app.add_option("--shot-rate", o.plan.shot_rate, "shots a second from each bot in the fight (0.1 to 50)")
        ->check(CLI::Range(0.1, 50.0));
    app.add_option("--floors", o.plan.floors, "floors beyond the ground floor of each tower (0 to 4)")
        ->check(CLI::Range(0, 4));
    app.add_option("--seconds", o.seconds, "give up after this long (1 to 600)")->check(CLI::Range(1.0, 600.0));
    app.add_option("--port", o.port, "a korvalin-server on 127.0.0.1 at this port (0: a service in this process)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--server-pid", o.server_pid, "that server's process: its CPU time is reported");
    app.add_option("--waiting-rooms", o.waiting_rooms, "rooms held open by a waiting bot each, all run long (0 to 200)")
        ->check(CLI::Range(0, 200));
    app.add_flag("--record", o.record, "add the figures to $KORVALIN_BENCH_FIGURES for the make bench summary");
    CLI11_PARSE(app, argc, argv);

    // Stays null with --port, and that is how the code below tells the two cases apart.
    std::unique_ptr<server::RoomServiceThread> service;
    std::atomic<int> results_logged{0};
    if (o.port == 0) {
        server::ServerConfig config;
        config.port = 0;
        // Every bot plays within a player's budgets; only the fleet's many
        // connections from one address are let in.
        config.max_peers_per_address = 4095;
        config.max_half_open = 1024;
        std::string error;
        service = server::RoomServiceThread::start(
            config,
            [&](net::LogSeverity, std::string_view line) {
                // results_ok counts on this prefix: if the service words its line otherwise, no
                // result is counted and a run with finished matches fails.
                if (line.starts_with("match result: ")) ++results_logged;
            },
            &error);
        if (!service) {
            std::fprintf(stderr, "bench_match_fleet: the room service did not start: %s\n", error.c_str());
            return 1;
        }
    }
    const std::uint16_t port = service ? service->port() : static_cast<std::uint16_t>(o.port);
    std::optional<ServerProbe> probe;
    if (o.server_pid > 0) probe = ServerProbe::of_processes({o.server_pid});
    std::printf("bench_match_fleet: %d matches, at most %d at once, %s; %d shots at %.1f/s each, towers of %d floors; "
                "service %s at 127.0.0.1:%u\n",
                o.matches, o.pairs, rate_text(o.rate).c_str(), o.plan.shots, o.plan.shot_rate, o.plan.floors + 1,
                service ? "in this process" : "korvalin-server", static_cast<unsigned>(port));

    const std::string prefix = "fleet" + std::to_string(getpid()) + "-";
    WaitingRooms waiting(port, o.waiting_rooms, "waiting " + std::to_string(getpid()) + "-");
    const auto opening = Clock::now() + std::chrono::seconds(10);
    while (!waiting.all_open() && Clock::now() < opening) {
        waiting.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!waiting.all_open()) {
        std::fprintf(stderr, "bench_match_fleet: the waiting rooms did not open within 10 s\n");
        return 1;
    }

    // All pairs are given this one set, so it is declared before running and outlives them.
    FleetSamples samples;
    std::vector<std::unique_ptr<MatchPair>> running;
    int started = 0, finished = 0, failed = 0;
    Clock::time_point first_finish{}, last_finish{};
    const auto begin = Clock::now();
    // The cast is needed because the clock counts whole ticks. A set rate has to fit in this time:
    // 128 matches at 2 a second would start their last one after 63.5 s, past the default 60 s,
    // and the run then returns 1.
    const auto deadline = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    const ProbeReading server_before = probe ? probe->read() : ProbeReading{};
    const double fleet_cpu_before = cpu_seconds_of_this_process();
    const double fleet_waited_before = thread_waiting_seconds();
    while (finished + failed < o.matches && Clock::now() < deadline) {
        const auto now = Clock::now();
        // Match n is due n / rate seconds after begin: at 4 a second, match 10 at 2.5 s. The due
        // times do not shift while all pairs are busy, so late matches can start several in one
        // turn until the schedule is met again. The rate is tested for 0 before it divides.
        while (static_cast<int>(running.size()) < o.pairs && started < o.matches &&
               (o.rate <= 0 || now >= begin + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(started / o.rate))))
            running.push_back(std::make_unique<MatchPair>(port, prefix + std::to_string(started++), o.plan, samples));
        for (auto& m : running) m->advance(now);
        waiting.poll();
        // The counting inside the test works because remove_if calls it exactly once for each
        // element. first_finish has to be set before finished is raised, or its test for 0 would
        // fail.
        const auto over = std::remove_if(running.begin(), running.end(), [&](const auto& m) {
            if (m->phase() != Phase::Done) return false;
            if (!m->failed() && finished == 0) first_finish = now;
            if (!m->failed()) last_finish = now;
            ++(m->failed() ? failed : finished);
            return true;
        });
        running.erase(over, running.end());
        // Leaves the core free between turns. Pairs are advanced once a turn, so a much longer
        // pause would show up in the latencies measured.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    // Without the first match's own length: the rate matches come out at once the fleet runs.
    const double finishing = std::chrono::duration<double>(last_finish - first_finish).count();
    // From the first finish to the last, finished - 1 more matches come out: 128 with 4 s between
    // those two give 127 / 4 = 31.75 a second. It stays 0 with a single finish, or when all end in
    // one turn.
    const double steady = finished > 1 && finishing > 0 ? (finished - 1) / finishing : 0;
    // Read before running.clear(), so that closing the pairs left over is not charged to the
    // matches.
    const double fleet_cpu = cpu_seconds_of_this_process() - fleet_cpu_before;
    const double fleet_waited = thread_waiting_seconds() - fleet_waited_before;
    running.clear();

    report(samples, elapsed);
    std::vector<double> every;
    for (const PhaseSamples& p : samples.phases) every.insert(every.end(), p.one_way_ms.begin(), p.one_way_ms.end());
    const double p99 = percentile(every, 99);
    std::printf(
        "overall: %d of %d matches finished in %.2f s: %.1f matches/s, %.1f a second between the first finish and "
        "the last; %d failed, %d still running at the end\n",
        finished, o.matches, elapsed, finished / elapsed, steady, failed, o.matches - finished - failed);
    std::printf("  every match message (one way): p50 %.3f ms, p99 %.3f ms (%zu); bad messages %d, refusals %d\n",
                percentile(every, 50), p99, every.size(), samples.bad_messages, samples.refusals);
    // Time waiting for a core: when it is large, other work on the same core held the figures back.
    std::printf("  fleet CPU %.2f s (%.2f ms a match), waited %.2f s for its core", fleet_cpu,
                finished ? fleet_cpu * 1000 / finished : 0.0, fleet_waited);
    if (probe) {
        const ProbeReading after = probe->read();
        // CPU and waiting time are running totals, so the reading from before the loop is taken
        // off; the memory is the value at the end.
        const double cpu = after.cpu_seconds - server_before.cpu_seconds;
        std::printf("; server CPU %.2f s (%.2f ms a match), waited %.2f s for its core, RSS %.1f MB", cpu,
                    finished ? cpu * 1000 / finished : 0.0, after.waiting_seconds - server_before.waiting_seconds,
                    after.rss_mb);
    }
    std::printf("\n");
    if (!samples.first_problem.empty()) std::printf("  first problem: %s\n", samples.first_problem.c_str());

    // Stays true with --port, where the service's own counts are not read.
    bool results_ok = true;
    if (service) {
        const server::ServerStats stats = service->stats_after_next_turn();
        // A lost result leaves the counts below finished, and one recorded twice puts them above
        // it.
        results_ok = static_cast<int>(stats.match_results) == finished && results_logged == finished &&
                     stats.dropped_bad_result == 0;
        std::printf("  the service recorded %llu results (%d log lines), refused %llu: %s\n",
                    static_cast<unsigned long long>(stats.match_results), results_logged.load(),
                    static_cast<unsigned long long>(stats.dropped_bad_result),
                    results_ok ? "one for each match" : "NOT one for each match");
    }
    if (o.record) {
        const std::string load = std::to_string(o.matches) + " matches, " + rate_text(o.rate);
        record_figure("match_fleet_matches_per_second", steady, "matches/s", load);
        // A run cut short has no fair p99, as the slow matches may be the missing ones. 1e9 stands
        // far above any real latency, so such a run cannot pass for a fast one.
        record_figure("match_fleet_message_p99", finished == o.matches ? p99 : 1e9, "ms", load);
    }
    return finished == o.matches && samples.bad_messages == 0 && samples.refusals == 0 && results_ok ? 0 : 1;
}
