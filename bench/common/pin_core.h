#pragma once
// Pinning a benchmark (and the processes it starts) to one processor: of
// those it may use, the one most idle over a short look, since on a shared
// machine the first is often busy.
#include <sched.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvalin::bench {

// Idle time of each processor so far, from /proc/stat.
inline std::vector<unsigned long long> idle_times() {
    std::ifstream stat("/proc/stat");
    std::vector<unsigned long long> idle;
    std::string line;
    while (std::getline(stat, line)) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] == ' ') continue;
        std::istringstream fields(line);
        std::string name;
        unsigned long long user = 0, nice = 0, system = 0, idle_ticks = 0;
        fields >> name >> user >> nice >> system >> idle_ticks;
        const auto cpu = static_cast<std::size_t>(std::stoul(name.substr(3)));
        if (idle.size() <= cpu) idle.resize(cpu + 1);
        idle[cpu] = idle_ticks;
    }
    return idle;
}

// Runs on one processor alone, the most idle one; `core` says which.
inline bool pin_to_one_core(int& core) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    const auto before = idle_times();
    usleep(300'000);
    const auto after = idle_times();
    core = -1;
    unsigned long long most_idle = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        const auto i = static_cast<std::size_t>(cpu);
        const unsigned long long idle = i < after.size() && i < before.size() ? after[i] - before[i] : 0;
        if (core < 0 || idle > most_idle) core = cpu, most_idle = idle;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

}  // namespace korvalin::bench
