/*
 * Runs a writer process on a store directory, kills it and compares the store with what the writer
 * had reported. run_one() starts the writer at next_index_, collects step indices from its
 * standard output, kills it and passes the last index to verify(). That replays the same steps
 * through writer_step() to learn what must be stored, then opens the store and reads it.
 * next_index_ and expected_ carry over, so later rounds build on earlier ones and must use the
 * same directory.
 */
#include "store/kill_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/core/log.h"
#include "platform/store/save_store.h"

extern char** environ;

namespace korvalin::store_test {

namespace {

// So few keys make steps overwrite and erase each other's values often.
constexpr int kKeyCount = 24;

std::uint64_t mix(std::uint64_t x) {
    // splitmix64: spreads consecutive indices over keys and bit patterns.
    x += 0x9E3779B97F4A7C15ULL;
    // The products wrap modulo 2^64, which unsigned arithmetic defines. Each stage can be
    // reversed, so two indices never give the same bits.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Reads the writer's acknowledgements ("<index>\n") until `wanted` have come,
// the writer ends, or the deadline passes. Returns false at end of stream.
bool read_acks(int fd, std::string& buffer, std::vector<std::uint64_t>& acks, std::size_t wanted,
               std::chrono::steady_clock::time_point deadline) {
    while (acks.size() < wanted) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        // Reaching the deadline returns true, just as having enough acknowledgements does, so a
        // caller must look at acks to tell them apart. Less than a millisecond left rounds down to
        // 0 and counts as over.
        if (left.count() <= 0) return true;
        pollfd watch{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check above.
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
        std::array<char, 4096> chunk{};
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got <= 0) return false;
        buffer.append(chunk.data(), static_cast<std::size_t>(got));
        // One read may end inside a line: "12\n1" followed by "3\n" gives 12 and then 13. The
        // unfinished tail waits in the caller's buffer, so the next call can go on with it. A
        // chunk may also bring more than `wanted`.
        for (std::size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1)) {
            acks.push_back(std::stoull(buffer.substr(0, end)));
        }
    }
    return true;
}

}  // namespace

// Must depend on nothing but the index, because the writer and verify() each work out the steps
// for themselves. Key, erase choice, bool and float come from different bits of the mixed index.
WriterStep writer_step(std::uint64_t index) {
    const std::uint64_t bits = mix(index);
    const int key_number = static_cast<int>(bits % kKeyCount);
    WriterStep step;
    // The type follows from the key number, so a key keeps one type for good: key 6 has type 2 and
    // is named Schießen6. The cast relies on StoredType's values running from 0 to 3.
    step.type = static_cast<StoredType>(key_number % 4);
    static constexpr std::array<const char*, 4> kPrefixes = {"Upgrade", "Fillamount", "Schießen", "Name"};
    step.key = std::string(kPrefixes[static_cast<std::size_t>(key_number % 4)]) + std::to_string(key_number);
    // True for one value in eight. The type is already set, so verify() knows how to read the key.
    if ((bits >> 8) % 8 == 0) return step;  // an erase
    switch (step.type) {
        case StoredType::Int:
            // Holding the index, the value shows which step wrote it; the text below does the
            // same.
            step.value = StoredValue(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(index));
            break;
        case StoredType::Float:
            // Any 32 bits may come up, NaN patterns included. They are kept as bits because a NaN
            // never equals itself as a float.
            step.value = StoredValue(std::in_place_type<FloatBits>, FloatBits{static_cast<std::uint32_t>(bits >> 32)});
            break;
        case StoredType::Bool: step.value = StoredValue(std::in_place_type<bool>, ((bits >> 16) & 1) != 0); break;
        case StoredType::Text:
            step.value = StoredValue(std::in_place_type<std::string>, "Turm " + std::to_string(index) + " Gegner ß");
            break;
    }
    return step;
}

void apply(SaveStore& store, const WriterStep& step) {
    if (!step.value) {
        store.Erase(step.key, SaveStore::kDefaultFile);
        return;
    }
    // The value must hold the alternative that step.type names, or std::get throws.
    const StoredValue& value = *step.value;
    switch (step.type) {
        case StoredType::Int: store.WriteInt(step.key, std::get<std::int32_t>(value)); break;
        case StoredType::Float:
            store.WriteFloat(step.key, std::bit_cast<float>(std::get<FloatBits>(value).bits));
            break;
        case StoredType::Bool: store.WriteBool(step.key, std::get<bool>(value)); break;
        case StoredType::Text: store.WriteText(step.key, std::get<std::string>(value)); break;
    }
}

std::optional<StoredValue> read_back(const SaveStore& store, const std::string& key, StoredType type) {
    // Absence is settled here, so whatever the typed reads return counts as a stored value.
    if (!store.Exists(key)) return std::nullopt;
    switch (type) {
        case StoredType::Int: return StoredValue(std::in_place_type<std::int32_t>, store.ReadInt(key));
        case StoredType::Float:
            return StoredValue(std::in_place_type<FloatBits>,
                               FloatBits{std::bit_cast<std::uint32_t>(store.ReadFloat(key))});
        case StoredType::Bool: return StoredValue(std::in_place_type<bool>, store.ReadBool(key));
        case StoredType::Text: return StoredValue(std::in_place_type<std::string>, store.ReadText(key));
    }
    return std::nullopt;
}

std::string describe(const std::optional<StoredValue>& value) {
    if (!value) return "(absent)";
    switch (type_of(*value)) {
        case StoredType::Int: return "int " + std::to_string(std::get<std::int32_t>(*value));
        // Printed as bits, since different NaNs would look alike as numbers.
        case StoredType::Float: return "float bits " + std::to_string(std::get<FloatBits>(*value).bits);
        case StoredType::Bool: return std::get<bool>(*value) ? "bool true" : "bool false";
        case StoredType::Text: return "text '" + std::get<std::string>(*value) + "'";
    }
    return "?";
}

// The seed repeats the drawn kill points and delays, but where a kill lands still depends on
// timing.
KillRounds::KillRounds(std::filesystem::path writer_program, std::filesystem::path dir, KillSettings settings)
    : writer_program_(std::move(writer_program)), dir_(std::move(dir)), settings_(settings), random_(settings.seed) {}

KillRound KillRounds::run_one() {
    std::array<int, 2> pipe_fds{};
    // O_CLOEXEC keeps both pipe ends from leaking into the writer. The copy that adddup2 makes on
    // its standard output does not carry the flag and stays open.
    if (::pipe2(pipe_fds.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    const std::string program = writer_program_.string();
    const std::string dir = dir_.string();
    const std::string first = std::to_string(next_index_);
    // The writer receives the store directory and its first step index. The strings are named
    // locals so that these pointers stay valid during the spawn.
    std::array<char*, 4> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(dir.c_str()),
                                 const_cast<char*>(first.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    // Our copy of the write end is closed next, before the result is checked. While it stayed
    // open, the reading after the kill would see no end of stream and would wait out its deadline.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + program);
    }

    std::uniform_int_distribution<int> acks_before_kill(0, settings_.max_acks_before_kill);
    std::uniform_int_distribution<int> extra_delay(0, settings_.max_extra_delay_us);
    const auto wanted = static_cast<std::size_t>(acks_before_kill(random_));
    const auto delay = std::chrono::microseconds(extra_delay(random_));

    std::string buffer;
    std::vector<std::uint64_t> acks;
    // Bounds the wait for a writer that hangs; the kill then follows all the same.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    read_acks(pipe_fds[0], buffer, acks, wanted, deadline);
    // Moves the kill to varying places within the steps that follow the last awaited
    // acknowledgement.
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    // Acknowledgements already in the pipe were given before the kill: they count.
    read_acks(pipe_fds[0], buffer, acks, SIZE_MAX, std::chrono::steady_clock::now() + std::chrono::seconds(20));
    ::close(pipe_fds[0]);
    // Waiting also makes sure the writer is gone, and its file locks with it, before verify()
    // opens the store.
    int status = 0;
    ::waitpid(child, &status, 0);

    KillRound round;
    round.acknowledged = acks.size();
    for (std::size_t i = 0; i < acks.size(); ++i) {
        // With next_index_ at 40, three acknowledgements must read 40, 41, 42. Otherwise the last
        // one would not tell which steps had run, so the round ends without verify().
        if (acks[i] != next_index_ + i) {
            round.problems.push_back("writer acknowledged step " + std::to_string(acks[i]) + " out of order");
            return round;
        }
    }
    // A writer that had already ended keeps its own exit status despite the kill, which is how it
    // is noticed here.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        round.problems.push_back("writer ended by itself (status " + std::to_string(status) + ") before the kill");
    }
    // Without acknowledgements this is a filler that verify() does not use.
    const std::uint64_t last = acks.empty() ? next_index_ : acks.back();
    const auto problems = verify(last, !acks.empty(), round.in_flight_step_was_saved);
    round.problems.insert(round.problems.end(), problems.begin(), problems.end());
    return round;
}

std::vector<std::string> KillRounds::verify(std::uint64_t last_acknowledged, bool any_acknowledged,
                                            bool& in_flight_saved) {
    // Without this check the loop would take the step at next_index_ as acknowledged when none
    // was.
    if (any_acknowledged) {
        for (std::uint64_t index = next_index_; index <= last_acknowledged; ++index) {
            WriterStep step = writer_step(index);
            expected_[step.key] = {step.type, std::move(step.value)};
        }
    }
    // If 42 was the last acknowledged, 43 may have been under way and the next round starts at 44.
    // If none was, step 40 itself is the one in question and the next round starts at 41.
    const std::uint64_t in_flight_index = any_acknowledged ? last_acknowledged + 1 : next_index_;
    const WriterStep in_flight = writer_step(in_flight_index);
    // Steps are never reused, so a value seen can be traced to one step.
    next_index_ = in_flight_index + 1;

    std::vector<std::string> problems;
    Log log;
    std::vector<std::string> complaints;
    // Set before the store is opened, so that messages from opening are caught. The text is copied
    // because the sink receives just a view.
    log.set_sink([&complaints](LogLevel level, std::string_view text) {
        if (level != LogLevel::Debug) complaints.emplace_back(text);
    });
    const SaveStore store(dir_, log);
    for (const auto& text : complaints) problems.push_back("opening after the kill logged: " + text);

    // A key no step has touched before must be checked too; it may be absent or hold the new
    // value.
    if (!expected_.contains(in_flight.key)) expected_[in_flight.key] = {in_flight.type, std::nullopt};
    in_flight_saved = false;
    for (auto& [key, want] : expected_) {
        const std::optional<StoredValue> held = read_back(store, key, want.first);
        // Checked first, so a step under way that changes nothing, such as erasing an absent key,
        // is not reported as saved.
        if (held == want.second) continue;
        if (key == in_flight.key && held == in_flight.value) {
            want.second = held;  // the step under way made it; later rounds build on it
            in_flight_saved = true;
            continue;
        }
        // The expectation stays as it was, so a lost value is reported in later rounds too until a
        // step replaces it.
        problems.push_back("key '" + key + "' holds " + describe(held) + " but " + describe(want.second) +
                           " was acknowledged");
    }
    return problems;
}

}  // namespace korvalin::store_test
