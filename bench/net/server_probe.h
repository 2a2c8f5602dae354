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
    // A process by id, every thread counted.
    static ServerProbe of_process(long pid);
    // Threads of this process by their kernel ids.
    static ServerProbe of_threads(std::vector<long> thread_ids);

    ProbeReading read() const;
    std::string what() const;

private:
    long pid_ = 0;
    std::vector<long> threads_;
};

}  // namespace korvalin::bench
