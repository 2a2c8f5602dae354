#pragma once
// Kills a writing process at random moments and checks that the store kept
// every write the writer had acknowledged.
//
// The writer (store_writer.cpp) performs a fixed sequence of steps, each a
// pure function of its index, and reports the index of every step that has
// returned. After SIGKILL the store is opened again and must hold, for every
// key, the value of the last acknowledged step on it, or the value of the one
// step that may have been under way when the kill came.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/store/stored_value.h"

namespace korvalin {
class SaveStore;
}

namespace korvalin::store_test {

// One step of the writer: set `key` to `value`, or erase it when `value` is empty.
struct WriterStep {
    std::string key;
    StoredType type = StoredType::Int;
    std::optional<StoredValue> value;
};

WriterStep writer_step(std::uint64_t index);
void apply(SaveStore& store, const WriterStep& step);

// The value `store` holds under `key` when read as `type`, or nothing.
std::optional<StoredValue> read_back(const SaveStore& store, const std::string& key, StoredType type);
std::string describe(const std::optional<StoredValue>& value);

struct KillSettings {
    std::uint32_t seed = 1;
    // The writer is killed after a random number of acknowledged steps in
    // [0, max_acks_before_kill] plus a random delay of up to max_extra_delay_us;
    // with 0 acks the delay runs from the start, so some kills hit the opening.
    int max_acks_before_kill = 60;
    int max_extra_delay_us = 3000;
};

struct KillRound {
    std::uint64_t acknowledged = 0;
    bool in_flight_step_was_saved = false;
    std::vector<std::string> problems;  // empty when the store held everything
};

class KillRounds {
public:
    KillRounds(std::filesystem::path writer_program, std::filesystem::path dir, KillSettings settings);

    KillRound run_one();

private:
    std::vector<std::string> verify(std::uint64_t last_acknowledged, bool any_acknowledged, bool& in_flight_saved);

    std::filesystem::path writer_program_;
    std::filesystem::path dir_;
    KillSettings settings_;
    std::mt19937 random_;
    std::uint64_t next_index_ = 0;
    // What the file must hold, key by key, from all acknowledged steps so far.
    std::map<std::string, std::pair<StoredType, std::optional<StoredValue>>> expected_;
};

}  // namespace korvalin::store_test
