// Cached reads: one presence test and read beside a bare hash lookup, and the
// builder's burst of presence tests and reads when its scene starts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "store/bench_dir.h"

namespace korvalin::bench {
namespace {

// About as many keys as a played game holds, with the catalog's names.
std::vector<std::string> catalog_like_keys() {
    // The count is 8 single keys, then 23 for each of the 6 floors (15 prefixes and 8 weapon
    // purchases), then 60 level keys: 8 + 138 + 60 = 206, with no duplicates.
    std::vector<std::string> keys = {"Coin", "Star", "Level", "Etagen", "Character", "Volume", "MusicVol", "Name"};
    for (int floor = 0; floor <= 5; ++floor) {
        const std::string f = std::to_string(floor);
        for (const char* prefix : {"Upgrade", "Waffe", "WaffeStats1", "WaffeStats2", "WaffeStats3", "Fillamount1",
                                   "Fillamount2", "Fillamount3", "Upgrade1Kosten", "Upgrade2Kosten", "Upgrade3Kosten",
                                   "Shoottime", "WaffeS", "Schießen", "Name"})
            keys.push_back(prefix + f);
        for (int weapon = 1; weapon <= 8; ++weapon) keys.push_back("WaffeBuy" + std::to_string(weapon) + f);
    }
    for (int level = 1; level <= 60; ++level) keys.push_back("Stars" + std::to_string(level));
    return keys;
}

// Every key is written once before the loop, with its index as the value, so each timed presence
// test should succeed and be followed by a read. The keys are composed beforehand, which keeps
// string building out of the measured time.
void BM_StoreCachedExistsAndRead(benchmark::State& state) {
    const BenchDir dir;
    Log log;
    // Declared after the directory and the log, so it is destroyed before either of them and the
    // directory is removed only once the store is gone.
    SaveStore store(dir.path(), log);
    const std::vector<std::string> keys = catalog_like_keys();
    for (std::size_t i = 0; i < keys.size(); ++i) store.WriteInt(keys[i], static_cast<std::int32_t>(i));
    std::size_t next = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        const std::string& key = keys[next];
        if (store.Exists(key)) sum += store.ReadInt(key);
        // Steps through the keys in order and wraps by comparison, so no division is timed: with
        // 206 keys, index 205 is followed by 0.
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    // Makes the sum count as used, so the compiler can't drop the reads that feed it.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StoreCachedExistsAndRead);

// Uses the same keys, values and visiting order as the store benchmark, so the two times can be
// compared directly. One find serves as both presence test and read here, where the store takes
// two calls.
void BM_BareUnorderedMapLookup(benchmark::State& state) {
    const std::vector<std::string> keys = catalog_like_keys();
    std::unordered_map<std::string, std::int32_t> map;
    for (std::size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<std::int32_t>(i));
    std::size_t next = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        const auto found = map.find(keys[next]);
        if (found != map.end()) sum += found->second;
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BareUnorderedMapLookup);

// The builder scene's start: for each floor slot the keys of its material,
// weapon, stat bars, upgrade prices and weapon purchases, composed as the
// builder composes them, each asked for and then read. 100 keys in all.
void BM_BuilderBurst(benchmark::State& state) {
    const BenchDir dir;
    Log log;
    SaveStore store(dir.path(), log);
    for (const std::string& key : catalog_like_keys()) {
        // The split by type has to match the burst below, so that a key written as a float is read
        // with ReadFloat. "WaffeS0" doesn't start with "WaffeStats" and is therefore written as an
        // int. The name and "Schießen" keys are left out because the burst never asks for them.
        if (key.starts_with("WaffeStats") || key.starts_with("Fillamount") || key.starts_with("Shoottime"))
            store.WriteFloat(key, 0.2f);
        else if (!key.starts_with("Name") && !key.starts_with("Schießen")) store.WriteInt(key, 1);
    }
    int reads = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter reports one burst, not the total: 4 single keys
        // + 6 floors × 16 = 100.
        reads = 0;
        std::int64_t ints = 0;
        double floats = 0;
        const auto read_int = [&](const std::string& key) {
            ++reads;
            if (store.Exists(key)) ints += store.ReadInt(key);
        };
        const auto read_float = [&](const std::string& key) {
            ++reads;
            if (store.Exists(key)) floats += store.ReadFloat(key);
        };
        read_int("Coin");
        read_int("Star");
        read_int("Level");
        read_int("Etagen");
        for (int floor = 0; floor <= 5; ++floor) {
            // Composing the keys is inside the timed loop on purpose of the measurement: the
            // burst's figure includes building these strings.
            const std::string f = std::to_string(floor);
            read_int("Upgrade" + f);
            read_int("Waffe" + f);
            read_float("WaffeStats1" + f);
            read_float("WaffeStats2" + f);
            read_float("WaffeStats3" + f);
            read_float("Fillamount1" + f);
            read_float("Fillamount2" + f);
            read_float("Fillamount3" + f);
            read_int("Upgrade1Kosten" + f);
            read_int("Upgrade2Kosten" + f);
            read_int("Upgrade3Kosten" + f);
            read_float("Shoottime" + f);
            // Only weapons 1 to 4 are asked for, although purchases for 8 are stored.
            for (int weapon = 1; weapon <= 4; ++weapon) read_int("WaffeBuy" + std::to_string(weapon) + f);
        }
        benchmark::DoNotOptimize(ints);
        benchmark::DoNotOptimize(floats);
    }
    state.counters["reads"] = reads;
}
BENCHMARK(BM_BuilderBurst)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvalin::bench

BENCHMARK_MAIN();
