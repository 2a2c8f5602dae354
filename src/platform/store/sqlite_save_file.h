#pragma once
// The store's SQLite file: one table of typed values, each row with a
// checksum, and a seal row holding the number of rows and the sum of their
// checksums. SQLite does not check what its pages hold: the checksums tell a
// value changed on the device from the one written, and the seal tells a row
// lost or gained by damage to the file's structure.
//
// The file is opened in WAL mode with synchronous FULL, so a statement that
// returns success has been written to the log and synced to the device. The
// connection holds the file's lock exclusively for its lifetime: the game is
// the file's only user, and no shared-memory index or lock calls are needed
// per write. The log ("Saves.sqlite-wal") stays beside the file between
// launches; it is part of the store.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/store/stored_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvalin {

// The generation of the last commit that returned, kept beside the store
// file in "<file>-generation" where the log cannot take it away. The seal
// counts commits too; a file whose seal counts fewer after a stop has lost
// commits that were reported durable: its log was deleted, cut short or
// damaged. Written after each commit's sync, without a sync of its own.
class CommitMark {
public:
    CommitMark() = default;
    explicit CommitMark(const std::filesystem::path& store_file);
    ~CommitMark();
    CommitMark(CommitMark&& other) noexcept;
    CommitMark& operator=(CommitMark&& other) noexcept;

    std::optional<std::int64_t> read() const;  // nothing when there is no sound mark
    void write(std::int64_t generation);

private:
    int fd_ = -1;
};

class SqliteSaveFile {
public:
    enum class OpenStatus {
        Opened,     // an existing store file, or a new empty one (see `created`)
        NotAStore,  // the file is damaged, belongs to someone else or cannot be used
        InUse,      // another program (another copy of the game) holds the file's lock
        Failed,     // the file could not be opened now (permissions, I/O)
    };
    struct OpenResult {
        OpenStatus status = OpenStatus::Failed;
        std::unique_ptr<SqliteSaveFile> file;  // set when Opened
        bool created = false;                  // the file held no store and was set up now
        int upgraded = -1;                     // rows given checksums, when the file had none yet
        std::int64_t lost_commits = 0;         // commits reported durable that the file and its log lack
        std::string message;                   // why, when not Opened
    };

    // `vfs` names the SQLite VFS to use; empty for the default one. Every row
    // is read and checked before the file counts as opened.
    static OpenResult open(const std::filesystem::path& path, const std::string& vfs);

    // Checks a copy of the store without changing it: nothing when every row
    // matches its checksum and the seal, else why not.
    static std::optional<std::string> verify_copy(const std::filesystem::path& path, const std::string& vfs);

    ~SqliteSaveFile();
    SqliteSaveFile(const SqliteSaveFile&) = delete;
    SqliteSaveFile& operator=(const SqliteSaveFile&) = delete;

    // Calls `visit` for every stored value, as read and checked when the file
    // was opened. Rows of a file from before checksums whose value does not
    // match their type were dropped; `skipped` says how many.
    using Visitor = std::function<void(std::string key, StoredValue value)>;
    void load(const Visitor& visit, int& skipped);

    // Copies the log into the file; true when all of it is in the file.
    bool checkpoint();

    // Each call is one committed transaction unless inside begin()/commit().
    bool put(std::string_view key, const StoredValue& value);
    bool erase(std::string_view key);
    bool erase_all();

    bool begin();
    bool commit();  // writes the seal too, so that every commit syncs
    void rollback();

    // SQLite's message for the last failure.
    const std::string& last_error() const { return last_error_; }

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    explicit SqliteSaveFile(Db db);
    bool prepare_statements();
    static void invalidate_spent_log(const std::string& log_path);
    bool run(sqlite3_stmt* statement);
    bool fail();
    // Runs `change` and the seal's update as one transaction of their own,
    // or as part of the one begun by begin().
    template <typename Change>
    bool with_seal(Change change);
    bool write_seal();
    bool add_checksums(std::string& damage);  // false: damage set, or an SQLite failure
    using Rows = std::vector<std::pair<std::string, StoredValue>>;
    using Checksums = std::unordered_map<std::string, std::uint32_t>;
    void take(Rows rows, Checksums checksums, std::int64_t count, std::uint64_t sum, int skipped);

    // What the seal holds, kept in step with every change.
    struct Seal {
        std::int64_t rows = 0;
        std::uint64_t sum = 0;
        std::int64_t generation = 0;  // commits made, the file's first included
    };

    // Declared first so the statements are finalized before it closes.
    Db db_;
    Statement put_;
    Statement erase_;
    Statement erase_all_;
    Statement begin_;
    Statement commit_;
    Statement rollback_;
    Statement seal_;
    std::string last_error_;
    int last_code_ = 0;    // SQLite's code for the last failure
    Checksums checksums_;  // of every row in the file, by key
    Seal seal_value_;
    Rows loaded_;  // read at open, handed over by load()
    int skipped_ = 0;
    CommitMark mark_;
};

}  // namespace korvalin
