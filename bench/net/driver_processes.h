#pragma once
// The load driver split over processes: one machine's bots can outrun one
// process, and a driver sharing the server's cores measures itself. The
// parent forks children (each pinned to its own core), waits until every
// child has its rooms set up, starts them together, and gathers what each
// measured through a pipe.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvalin::bench {

// What one driver (thread or process) measured in the relay phase.
struct RelayResult {
    std::map<std::uint16_t, std::vector<double>> latency_ms;  // by the port of the room's host
    long long sent = 0;
    long long received = 0;
    int in_rooms = 0;
    int refused = 0;
    std::string first_refusal;
    double driver_cpu_seconds = 0;      // the driver's own CPU while it sent
    double driver_waiting_seconds = 0;  // and the time it waited for a core

    void merge(RelayResult&& other);
};

// "2-5,9" -> {2, 3, 4, 5, 9}; empty on a malformed list.
std::vector<int> parse_cpu_list(const std::string& text);
// Pins the calling process (every thread it starts later) to one core.
bool pin_to_cpu(int cpu);
// CPU seconds (user + system) this process has used.
double own_cpu_seconds();

class DriverProcesses {
public:
    // In a child: say "set up", then block until the parent says go.
    using Gate = std::function<void()>;
    using Body = std::function<RelayResult(int child, const Gate& ready_then_wait)>;

    // Forks `count` children before this process starts any thread. Child k
    // is pinned to cpus[k % cpus.size()] (none when cpus is empty), runs
    // body(k, gate) and hands its result back. Empty with *error on failure.
    static std::optional<DriverProcesses> start(int count, const std::vector<int>& cpus, const Body& body,
                                                std::string* error);
    DriverProcesses(DriverProcesses&&) noexcept;
    DriverProcesses& operator=(DriverProcesses&&) = delete;
    ~DriverProcesses();

    // True once every child is set up; false when one is not within the time.
    bool wait_ready(double seconds);
    void go();
    // Every child's result; a child that fails or overruns the time is
    // killed and counted in *failed.
    std::vector<RelayResult> collect(double seconds, int* failed);
    int count() const { return static_cast<int>(children_.size()); }

private:
    struct Child {
        pid_t pid = -1;
        int report_fd = -1;  // child -> parent: 'R', then the result
        int go_fd = -1;      // parent -> child: one byte
    };
    DriverProcesses() = default;
    void stop(Child& child);
    std::vector<Child> children_;
};

}  // namespace korvalin::bench
