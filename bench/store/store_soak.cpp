// Soak for the store's crash safety: kills a writing process with SIGKILL at
// random moments, many rounds long, and checks after each round that every
// acknowledged write is in the store.
//
//   korvalin_store_soak [--rounds N] [--seed S] [--max-acks N] [--dir DIR]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "store/kill_harness.h"

namespace {

// These defaults apply to every flag that is not given; an empty dir makes main choose a directory
// itself.
struct Arguments {
    int rounds = 500;
    std::uint32_t seed = 1;
    int max_acks = 3000;
    std::string dir;
};

// Reads flags in pairs, and a repeated flag takes its last value. On false, out may be partly
// filled, so the caller must not use it.
bool parse(int argc, char** argv, Arguments& out) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--rounds") out.rounds = std::atoi(value);
        else if (flag == "--seed") out.seed = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else if (flag == "--max-acks") out.max_acks = std::atoi(value);
        else if (flag == "--dir") out.dir = value;
        else return false;
    }
    // The loop never looks at a last flag without a value, so the odd argc test refuses it:
    // "--rounds 10 --seed" gives argc 4. A word that is no number makes atoi return 0, which the
    // rounds test refuses.
    return argc % 2 == 1 && out.rounds > 0 && out.max_acks >= 0;
}

}  // namespace

// Exits with 0 when all rounds pass, 1 on a lost write or an exception, and 2 on bad arguments.
int main(int argc, char** argv) {
    Arguments args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: %s [--rounds N] [--seed S] [--max-acks N] [--dir DIR]\n", argv[0]);
        return 2;
    }
    try {
        korvalin::store_test::KillSettings settings;
        settings.seed = args.seed;
        settings.max_acks_before_kill = args.max_acks;
        settings.max_extra_delay_us = 5000;
        std::filesystem::path dir = args.dir;
        // The seed is part of the name, so runs with different seeds get separate default
        // directories; seed 1 uses "korvalin-soak-1".
        if (dir.empty()) dir = std::filesystem::temp_directory_path() / ("korvalin-soak-" + std::to_string(args.seed));
        std::filesystem::create_directories(dir);
        korvalin::store_test::KillRounds rounds(KORVALIN_STORE_WRITER, dir, settings);

        const auto start = std::chrono::steady_clock::now();
        std::uint64_t acknowledged = 0;
        int in_flight_saved = 0;
        for (int round = 0; round < args.rounds; ++round) {
            const korvalin::store_test::KillRound result = rounds.run_one();
            acknowledged += result.acknowledged;
            // A write cut off before its acknowledgement may or may not be saved, so this is only
            // counted and never fails a round.
            in_flight_saved += result.in_flight_step_was_saved ? 1 : 0;
            for (const std::string& problem : result.problems) std::printf("round %d: %s\n", round, problem.c_str());
            // Returns before the cleanup below, so the files of the failing round stay for study.
            // Rounds are numbered from 0 but counted from 1: a problem in "round 41" ends with
            // "after 42 rounds".
            if (!result.problems.empty()) {
                std::printf("FAILED after %d rounds; the store is kept in %s\n", round + 1, dir.c_str());
                return 1;
            }
            if ((round + 1) % 50 == 0)
                std::printf("%d rounds, %llu acknowledged writes\n", round + 1,
                            static_cast<unsigned long long>(acknowledged));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("passed: %d rounds, %llu acknowledged writes all kept, %d in-flight writes also saved, %.1f s\n",
                    args.rounds, static_cast<unsigned long long>(acknowledged), in_flight_saved, seconds);
        // Reached only after every round has passed. It deletes the whole directory, including one
        // named with --dir.
        std::filesystem::remove_all(dir);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvalin_store_soak: %s\n", error.what());
        return 1;
    }
}
