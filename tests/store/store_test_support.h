#pragma once
// Helpers for the save store tests: a scratch directory that removes itself,
// and a log that records each line with its level.
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "support/temp_folder.h"

namespace korvalin::store_test {

// A scratch directory of its own that removes itself.
struct ScratchDir : test::TempFolder {
    ScratchDir() : TempFolder("korvalin-store") {}
};

class CapturedLog {
public:
    CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    Log& log() { return log_; }
    std::size_t count(LogLevel level) const;
    std::size_t warnings() const { return count(LogLevel::Warning); }
    std::size_t errors() const { return count(LogLevel::Error); }
    // Every line, for failure messages.
    std::string all() const;
    void clear() { lines_.clear(); }

private:
    Log log_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

// The whole content of a file, byte for byte.
std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

// The directory's entries whose name starts with `prefix`.
std::vector<std::filesystem::path> entries_starting_with(const std::filesystem::path& dir, const std::string& prefix);

// Runs SQL on a file directly, as another program (or a curious player) would.
// Throws std::runtime_error with SQLite's message when it fails.
void run_sql(const std::filesystem::path& file, const std::string& sql);

// A store file as the game wrote it before rows had checksums: its table and
// mark, then `rows_sql` (INSERT INTO saves VALUES(key, type, value) ...).
void write_store_without_checksums(const std::filesystem::path& file, const std::string& rows_sql);

}  // namespace korvalin::store_test
