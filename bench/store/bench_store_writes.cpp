// A durable store write beside the disk's own floor: a bare in-place rewrite
// of the same bytes followed by fdatasync, in the same directory and run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "store/bench_dir.h"

namespace korvalin::bench {
namespace {

// One WAL frame: a 24-byte frame header and one 4096-byte page. A one-key
// commit of the store appends exactly one.
constexpr int kWalFrameBytes = 24 + 4096;

// A file that is rewritten in place: its blocks exist already, so a write and
// fdatasync touch data only, no file size or block map.
class InPlaceFile {
public:
    InPlaceFile(const std::filesystem::path& path, std::size_t bytes) : bytes_(bytes, 'k') {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0 || ::pwrite(fd_, bytes_.data(), bytes_.size(), 0) != static_cast<ssize_t>(bytes_.size()) ||
            ::fsync(fd_) != 0)
            throw std::runtime_error("cannot prepare " + path.string());
    }
    ~InPlaceFile() { ::close(fd_); }
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    bool rewrite(char mark) {
        bytes_[0] = mark;
        return ::pwrite(fd_, bytes_.data(), bytes_.size(), 0) == static_cast<ssize_t>(bytes_.size()) &&
               ::fdatasync(fd_) == 0;
    }

private:
    int fd_ = -1;
    std::string bytes_;
};

Log quiet_log() {
    Log log;
    log.set_echo(false);
    return log;
}

void report_errors(benchmark::State& state, const Log& log) {
    if (!log.lines().empty()) state.SkipWithError(log.lines().front().c_str());
}

// Argument 0: a new file, as on the first launch; its log grows during the
// first hundred writes. Argument 1: a file that has been played with and
// closed, as on every later launch; its log is reused from the first write.
std::unique_ptr<SaveStore> store_for(benchmark::State& state, const BenchDir& dir, Log& log) {
    if (state.range(0) == 1) {
        SaveStore earlier(dir.path(), log);
        for (std::int32_t i = 0; i < 300; ++i) earlier.WriteInt("Coin", i);
    }
    state.SetLabel(dir.filesystem_type() + (state.range(0) == 1 ? ", lived file" : ", new file"));
    return std::make_unique<SaveStore>(dir.path(), log);
}

void BM_StoreDurableWrite(benchmark::State& state) {
    const BenchDir dir;
    Log log = quiet_log();
    const auto store = store_for(state, dir, log);
    std::int32_t coins = 0;
    for (auto _ : state) store->WriteInt("Coin", ++coins);
    report_errors(state, log);
}
BENCHMARK(BM_StoreDurableWrite)->Arg(0)->Arg(1)->UseRealTime();

void BM_BareWriteFdatasync(benchmark::State& state) {
    const BenchDir dir;
    InPlaceFile file(dir.path() / "bare", static_cast<std::size_t>(state.range(0)));
    char mark = 0;
    for (auto _ : state) {
        if (!file.rewrite(++mark)) state.SkipWithError("write or fdatasync failed");
    }
    state.SetLabel(dir.filesystem_type());
}
BENCHMARK(BM_BareWriteFdatasync)->Arg(16)->Arg(kWalFrameBytes)->UseRealTime();

// The `fraction` quantile (0.5, 0.99) of `samples`, which it sorts.
double quantile_us(std::vector<std::chrono::steady_clock::duration>& samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
    return std::chrono::duration<double, std::micro>(samples[at]).count();
}

// Both in one loop, each timed on its own, so drift of the device hits both
// alike; "ratio" is the store's mean time over the bare mean time, and
// "p50_ratio" and "p99_ratio" the same for the median and the 99th
// percentile of single writes (the tail the player meets as a hitch).
void BM_StoreWriteBesideBare(benchmark::State& state) {
    const BenchDir dir;
    Log log = quiet_log();
    const auto store = store_for(state, dir, log);
    InPlaceFile file(dir.path() / "bare", kWalFrameBytes);
    using Clock = std::chrono::steady_clock;
    Clock::duration store_time{};
    Clock::duration bare_time{};
    std::vector<Clock::duration> store_samples;
    std::vector<Clock::duration> bare_samples;
    std::int32_t coins = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        store->WriteInt("Coin", ++coins);
        const auto middle = Clock::now();
        if (!file.rewrite(static_cast<char>(coins))) state.SkipWithError("write or fdatasync failed");
        const auto end = Clock::now();
        store_time += middle - start;
        bare_time += end - middle;
        store_samples.push_back(middle - start);
        bare_samples.push_back(end - middle);
    }
    const auto n = static_cast<double>(state.iterations());
    const double store_us = std::chrono::duration<double, std::micro>(store_time).count() / n;
    const double bare_us = std::chrono::duration<double, std::micro>(bare_time).count() / n;
    state.counters["store_us"] = store_us;
    state.counters["bare_us"] = bare_us;
    state.counters["ratio"] = store_us / bare_us;
    state.counters["p50_ratio"] = quantile_us(store_samples, 0.5) / quantile_us(bare_samples, 0.5);
    state.counters["p99_ratio"] = quantile_us(store_samples, 0.99) / quantile_us(bare_samples, 0.99);
    report_errors(state, log);
}
BENCHMARK(BM_StoreWriteBesideBare)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
}  // namespace korvalin::bench

BENCHMARK_MAIN();
