#pragma once
// The store's SQLite file: one table of typed values.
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
#include <string>
#include <string_view>

#include "platform/store/stored_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvalin {

class SqliteSaveFile {
public:
    enum class OpenStatus {
        Opened,     // an existing store file, or a new empty one (see `created`)
        NotAStore,  // the file is damaged or belongs to someone else
        Failed,     // the file could not be opened now (permissions, I/O, lock)
    };
    struct OpenResult {
        OpenStatus status = OpenStatus::Failed;
        std::unique_ptr<SqliteSaveFile> file;  // set when Opened
        bool created = false;                  // the file held no store and was set up now
        std::string message;                   // why, when not Opened
    };

    // `vfs` names the SQLite VFS to use; empty for the default one.
    static OpenResult open(const std::filesystem::path& path, const std::string& vfs);

    ~SqliteSaveFile();
    SqliteSaveFile(const SqliteSaveFile&) = delete;
    SqliteSaveFile& operator=(const SqliteSaveFile&) = delete;

    // Calls `visit` for every stored value. Rows whose value does not match
    // their type (a tampered file) are skipped; returns how many.
    using Visitor = std::function<void(std::string key, StoredValue value)>;
    bool load(const Visitor& visit, int& skipped);

    // Each call is one committed transaction unless inside begin()/commit().
    bool put(std::string_view key, const StoredValue& value);
    bool erase(std::string_view key);
    bool erase_all();

    bool begin();
    bool commit();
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

    // Declared first so the statements are finalized before it closes.
    Db db_;
    Statement put_;
    Statement erase_;
    Statement erase_all_;
    Statement begin_;
    Statement commit_;
    Statement rollback_;
    std::string last_error_;
};

}  // namespace korvalin
