#pragma once
// The room service's CPU time and resident memory as the kernel counts
// them in /proc: of a korvalin-server process (every thread), or of chosen
// threads of this process (the in-process service's hosts, apart from the bots).
#include <string>
#include <vector>

namespace korvalin::bench {

struct ProbeReading {
    double cpu_seconds = 0;  // user + system
    double rss_mb = 0;       // of the whole process
};

class ServerProbe {
public:
    // Processes by id, every thread counted, CPU and memory summed.
    static ServerProbe of_processes(std::vector<long> pids);
    // Threads of this process by their kernel ids.
    static ServerProbe of_threads(std::vector<long> thread_ids);

    ProbeReading read() const;
    std::string what() const;

private:
    std::vector<long> pids_;
    std::vector<long> threads_;  // of pids_[0], when set
};

}  // namespace korvalin::bench
