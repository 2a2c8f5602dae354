/*
 * Adds up CPU time and resident memory by reading text files under /proc afresh on each call to
 * read(). Whether the probe's thread list is empty decides which files give the CPU time, while
 * the process list gives the memory either way. CPU time is a running total, so the cost of an
 * interval is the difference between two readings.
 */
#include "server_probe.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace korvalin::bench {
namespace {

// utime + stime of a /proc/.../stat line: fields 14 and 15, counted after
// the command name (which may hold spaces) in parentheses.
double cpu_of_stat(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return 0;
    // The last parenthesis is the one to find, since the name may contain some itself: in "7 (a)
    // b) S 1" the fields resume at S, which is field 3, so the count below starts there.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);
        if (i == 15) break;
    }
    // Ticks become seconds: 250 ticks at 100 per second give 2.5.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double rss_mb_of(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        // Drops the rest of the line, so that the next word read is again a key.
        std::string rest;
        std::getline(in, rest);
    }
    return 0;
}

}  // namespace

ServerProbe ServerProbe::of_processes(std::vector<long> pids) {
    ServerProbe probe;
    probe.pids_ = std::move(pids);
    return probe;
}

ServerProbe ServerProbe::of_threads(std::vector<long> thread_ids) {
    ServerProbe probe;
    probe.pids_ = {static_cast<long>(getpid())};
    probe.threads_ = std::move(thread_ids);
    return probe;
}

ProbeReading ServerProbe::read() const {
    ProbeReading reading;
    for (long pid : pids_) {
        // With threads chosen, the process total is left out, as it would count them twice.
        if (threads_.empty()) reading.cpu_seconds += cpu_of_stat("/proc/" + std::to_string(pid) + "/stat");
        reading.rss_mb += rss_mb_of(pid);
    }
    for (long tid : threads_)
        reading.cpu_seconds += cpu_of_stat("/proc/" + std::to_string(pids_[0]) + "/task/" + std::to_string(tid) + "/stat");
    return reading;
}

std::string ServerProbe::what() const {
    std::ostringstream text;
    if (threads_.empty()) {
        text << (pids_.size() == 1 ? "process" : "processes");
        for (long pid : pids_) text << ' ' << pid;
    } else {
        text << threads_.size() << " service threads of this process (RSS includes the bots)";
    }
    return text.str();
}

}  // namespace korvalin::bench
