/*
 * Runs load drivers as forked child processes and gathers a RelayResult from each over a pipe. The
 * calls go in order: start forks the children, wait_ready takes one 'R' byte from each, go
 * releases them, and collect reads the serialized results until the pipes close. The ready byte
 * and the result share a pipe, so collect without wait_ready would read the result one byte off.
 * Children still held when the object is destroyed are killed and reaped.
 */
#include "driver_processes.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace korvalin::bench {

void RelayResult::merge(RelayResult&& other) {
    sent += other.sent;
    received += other.received;
    in_rooms += other.in_rooms;
    // Has to precede the addition below: the text is taken only while no refusal has been counted,
    // so when results with 0, 3 and 2 refusals are merged in turn, the text of the second one
    // stays.
    if (refused == 0 && other.refused > 0) first_refusal = other.first_refusal;
    refused += other.refused;
    driver_cpu_seconds += other.driver_cpu_seconds;
    driver_waiting_seconds += other.driver_waiting_seconds;
    for (auto& [port, values] : other.latency_ms) {
        auto& into = latency_ms[port];
        into.insert(into.end(), values.begin(), values.end());
    }
}

// Turns "0-3,8" into 0, 1, 2, 3, 8. An unusable part, such as 3-1 or an empty one between commas,
// empties the whole list, and start takes an empty list as no pinning.
std::vector<int> parse_cpu_list(const std::string& text) {
    std::vector<int> cpus;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        int first = 0;
        int last = 0;
        char dash = 0;
        std::stringstream range(part);
        if (!(range >> first)) return {};
        last = first;
        if (range >> dash && (dash != '-' || !(range >> last))) return {};
        if (first < 0 || last < first || last >= CPU_SETSIZE) return {};
        for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    }
    return cpus;
}

bool pin_to_cpu(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

double own_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

namespace {

using Clock = std::chrono::steady_clock;

class Writer {
public:
    explicit Writer(int fd) : fd_(fd) {}
    // Writes the raw memory of the value with no fixed byte order: the reader is the same program,
    // forked, so sizes and layout agree. T must be trivially copyable.
    template <class T>
    void put(const T& value) {
        bytes(&value, sizeof value);
    }
    // write may take only part of the data or be interrupted, hence the loop. After the first
    // failure ok_ stays false and later calls write nothing.
    void bytes(const void* data, std::size_t size) {
        const auto* at = static_cast<const char*>(data);
        while (ok_ && size > 0) {
            const ssize_t n = ::write(fd_, at, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok_ = false;
            else {
                at += n;
                size -= static_cast<std::size_t>(n);
            }
        }
    }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = true;
};

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    template <class T>
    bool get(T& value) {
        return take(&value, sizeof value);
    }
    bool take(void* into, std::size_t size) {
        // at_ never passes the end, so the subtraction cannot wrap. With 10 bytes and at_ at 8, a
        // request for 4 fails and leaves at_ at 8.
        if (bytes_.size() - at_ < size) return false;
        std::memcpy(into, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

// Order and widths must match read_result. Variable parts are preceded by their count: a port with
// three latencies is read back as 2 bytes of port, 8 of count and 24 of values.
void write_result(int fd, const RelayResult& r) {
    Writer out(fd);
    out.put(r.sent);
    out.put(r.received);
    out.put(r.in_rooms);
    out.put(r.refused);
    out.put(r.driver_cpu_seconds);
    out.put(r.driver_waiting_seconds);
    out.put(static_cast<std::uint32_t>(r.first_refusal.size()));
    out.bytes(r.first_refusal.data(), r.first_refusal.size());
    out.put(static_cast<std::uint32_t>(r.latency_ms.size()));
    for (const auto& [port, values] : r.latency_ms) {
        out.put(port);
        out.put(static_cast<std::uint64_t>(values.size()));
        out.bytes(values.data(), values.size() * sizeof(double));
    }
}

bool read_result(const std::string& bytes, RelayResult& r) {
    Reader in(bytes);
    std::uint32_t text = 0;
    std::uint32_t ports = 0;
    if (!in.get(r.sent) || !in.get(r.received) || !in.get(r.in_rooms) || !in.get(r.refused) ||
        !in.get(r.driver_cpu_seconds) || !in.get(r.driver_waiting_seconds) || !in.get(text) || text > 4096)
        return false;
    r.first_refusal.resize(text);
    if (!in.take(r.first_refusal.data(), text) || !in.get(ports) || ports > 65536) return false;
    for (std::uint32_t i = 0; i < ports; ++i) {
        std::uint16_t port = 0;
        std::uint64_t count = 0;
        // The count is bounded before the resize so that damaged data cannot ask for arbitrary
        // memory; 1 << 28 doubles are 2 GiB.
        if (!in.get(port) || !in.get(count) || count > (std::uint64_t{1} << 28)) return false;
        auto& values = r.latency_ms[port];
        values.resize(count);
        if (!in.take(values.data(), count * sizeof(double))) return false;
    }
    return true;
}

// Reads from fd until end of file or the deadline; false on the deadline.
bool read_until_end(int fd, Clock::time_point deadline, std::string& into) {
    char buffer[1 << 16];
    for (;;) {
        // Worked out anew each round, so interruptions and small reads do not extend the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        into.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

// On a failure midway, returning destroys drivers, which stops the children already forked. error
// must not be null.
std::optional<DriverProcesses> DriverProcesses::start(int count, const std::vector<int>& cpus, const Body& body,
                                                      std::string* error) {
    DriverProcesses drivers;
    for (int k = 0; k < count; ++k) {
        int report[2];
        int go[2];
        if (::pipe(report) != 0) {
            *error = std::string("pipe: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (::pipe(go) != 0) {
            ::close(report[0]);
            ::close(report[1]);
            *error = std::string("pipe: ") + std::strerror(errno);
            return std::nullopt;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            for (int fd : {report[0], report[1], go[0], go[1]}) ::close(fd);
            *error = std::string("fork: ") + std::strerror(errno);
            return std::nullopt;
        }
        // A later child inherits the parent's ends of its siblings' pipes. If it kept the write
        // end of a go pipe, that sibling would not see end of file at its gate when the parent
        // dies.
        if (pid == 0) {
            // The child: only its own two pipe ends.
            for (const Child& other : drivers.children_) {
                ::close(other.report_fd);
                ::close(other.go_fd);
            }
            ::close(report[0]);
            ::close(go[1]);
            if (!cpus.empty()) pin_to_cpu(cpus[static_cast<std::size_t>(k) % cpus.size()]);
            const int report_fd = report[1];
            const int go_fd = go[0];
            // The body must call this exactly once, when it is set up: wait_ready takes a single
            // 'R', and the result has to follow it directly.
            const Gate gate = [&] {
                Writer(report_fd).put('R');
                char byte = 0;
                ssize_t n = 0;
                while ((n = ::read(go_fd, &byte, 1)) < 0 && errno == EINTR) {
                }
                // The parent is gone: load nobody measures.
                if (n != 1) ::_exit(1);
            };
            int status = 1;
            try {
                const RelayResult result = body(k, gate);
                Writer out(report_fd);
                write_result(report_fd, result);
                status = out.ok() ? 0 : 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "bench_net_load: driver %d: %s\n", k, e.what());
            }
            ::close(report_fd);
            std::fflush(stdout);
            ::_exit(status);
        }
        ::close(report[1]);
        ::close(go[0]);
        // With the parent's copy of the report write end closed, the child's exit gives the end of
        // file that collect reads up to.
        drivers.children_.push_back(Child{pid, report[0], go[1]});
    }
    return drivers;
}

// The source must end up empty, or its destructor would kill the children that now belong here;
// start returns its object through this constructor.
DriverProcesses::DriverProcesses(DriverProcesses&& other) noexcept : children_(std::move(other.children_)) {
    other.children_.clear();
}

DriverProcesses::~DriverProcesses() {
    for (auto& child : children_) stop(child);
}

void DriverProcesses::stop(Child& child) {
    if (child.report_fd >= 0) ::close(child.report_fd);
    if (child.go_fd >= 0) ::close(child.go_fd);
    child.report_fd = child.go_fd = -1;
    if (child.pid > 0) {
        int status = 0;
        if (::waitpid(child.pid, &status, WNOHANG) == 0) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, &status, 0);
        }
        child.pid = -1;
    }
}

// One deadline covers all children together. A child that dies before its gate gives end of file
// and so false; nothing is stopped here, the destructor does that.
bool DriverProcesses::wait_ready(double seconds) {
    const auto deadline = Clock::now() +
                          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (auto& child : children_) {
        char byte = 0;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{child.report_fd, POLLIN, 0};
            const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            const ssize_t n = ::read(child.report_fd, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n != 1 || byte != 'R') return false;
            break;
        }
    }
    return true;
}

void DriverProcesses::go() {
    for (auto& child : children_) Writer(child.go_fd).put('G');
}

// Failed children are left out, so positions need not match driver numbers: if the second of four
// fails, there are three results and *failed is 1.
std::vector<RelayResult> DriverProcesses::collect(double seconds, int* failed) {
    const auto deadline = Clock::now() +
                          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<RelayResult> results;
    *failed = 0;
    for (auto& child : children_) {
        std::string bytes;
        RelayResult result;
        // Read before waiting: a result larger than the pipe holds would block the child in write,
        // and it would never exit.
        const bool ok = read_until_end(child.report_fd, deadline, bytes) && read_result(bytes, result);
        int status = 0;
        if (ok) ::waitpid(child.pid, &status, 0);
        if (ok && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            child.pid = -1;
            results.push_back(std::move(result));
        } else {
            ++*failed;
            // Already reaped above, so stop must not signal a pid the system may have given to
            // another process.
            if (ok) child.pid = -1;
        }
        stop(child);
    }
    return results;
}

}  // namespace korvalin::bench
