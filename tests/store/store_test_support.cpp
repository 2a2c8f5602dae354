/*
 * Lets the store tests see what a store logs, and look at or prepare its files without going
 * through it. CapturedLog collects log lines through a sink, and its counts and text are computed
 * from that list on demand. The byte and directory helpers treat store files as plain files, while
 * the SQL helper opens a connection of its own for a single call. Failed writes and failed SQL
 * throw, so a test does not go on with a badly prepared file.
 */
#include "store/store_test_support.h"

#include <sqlite3.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace korvalin::store_test {

namespace fs = std::filesystem;

CapturedLog::CapturedLog() {
    // The sink holds this object's address, which is why the class cannot be copied. The text is
    // copied because a string_view does not own its characters.
    log_.set_sink([this](LogLevel level, std::string_view text) { lines_.emplace_back(level, std::string(text)); });
}

std::size_t CapturedLog::count(LogLevel level) const {
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(),
                                                  [level](const auto& line) { return line.first == level; }));
}

std::string CapturedLog::all() const {
    std::string text;
    for (const auto& [level, line] : lines_) {
        text += level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "debug: ";
        text += line;
        text += '\n';
    }
    return text;
}

std::string read_bytes(const fs::path& file) {
    // A file that cannot be opened reads as an empty string, so check that it exists where the
    // difference matters.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<fs::path> entries_starting_with(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

void run_sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    int code = sqlite3_open(file.c_str(), &db);
    char* message = nullptr;
    if (code == SQLITE_OK) code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The text is copied before the next two calls, since both possible sources belong to SQLite
    // and go away with them. When opening failed there is no message, and the connection supplies
    // the error.
    const std::string error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    if (code != SQLITE_OK) throw std::runtime_error("SQL on " + file.string() + " failed: " + error);
}

void write_store_without_checksums(const fs::path& file, const std::string& rows_sql) {
    // The rows run in the same call, after the table exists. WAL mode is recorded in the file, so
    // a store opened later finds it already set.
    run_sql(file, "PRAGMA journal_mode=WAL;"
                  "CREATE TABLE saves(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
                  "PRAGMA application_id=1263687244;" +
                      rows_sql);
}

}  // namespace korvalin::store_test
