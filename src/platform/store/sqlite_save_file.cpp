#include "platform/store/sqlite_save_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <limits>
#include <string>
#include <utility>

namespace korvalin {

namespace {

// "KRVL" in the file header tells our store file from any other SQLite file.
constexpr int kApplicationId = 0x4B52564C;

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE saves(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id=1263687244;"
    "COMMIT;";
static_assert(kApplicationId == 1263687244);

// synchronous FULL: each commit syncs the log before it returns.
//
// The log is kept short and reused. A commit appends one frame to the log;
// appending grows the file, and syncing a grown file costs the device a
// metadata update too, about half as much again as rewriting blocks in place.
// After a checkpoint SQLite writes the log from its start again, over blocks
// that exist, so once the log has reached its full length every commit is an
// in-place rewrite. Checkpointing every 100 pages (about 400 KiB of log) gets
// there within a hundred writes of a new file and costs a checkpoint (one
// sync of the main file) per hundred writes. The log is kept when the file
// is closed (SQLITE_FCNTL_PERSIST_WAL, no journal_size_limit), so the next
// launch reuses it from its first write.
constexpr const char* kDurabilitySettings = "PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=100;";

std::string describe(sqlite3* db, int code) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    text += " (SQLite code " + std::to_string(code) + ")";
    return text;
}

bool means_not_a_store(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

SqliteSaveFile::OpenResult failure(sqlite3* db, int code) {
    SqliteSaveFile::OpenResult result;
    result.status = means_not_a_store(code) ? SqliteSaveFile::OpenStatus::NotAStore
                                            : SqliteSaveFile::OpenStatus::Failed;
    result.message = describe(db, code);
    return result;
}

SqliteSaveFile::OpenResult not_a_store(std::string message) {
    SqliteSaveFile::OpenResult result;
    result.status = SqliteSaveFile::OpenStatus::NotAStore;
    result.message = std::move(message);
    return result;
}

// Runs a statement that yields one value in its first row. Returns the SQLite code.
int query_first(sqlite3* db, const char* sql, std::string& text_out, std::int64_t& number_out) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (code != SQLITE_OK) return code;
    code = sqlite3_step(raw);
    if (code == SQLITE_ROW) {
        number_out = sqlite3_column_int64(raw, 0);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        text_out = text != nullptr ? text : "";
        code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
        code = SQLITE_OK;
    }
    sqlite3_finalize(raw);
    return code;
}

// Binds without copying: the bytes are read only while the statement runs,
// right after. An empty view may have no data pointer, which would bind NULL.
void bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

bool decode(int type, sqlite3_stmt* row, int column, StoredValue& out) {
    const int storage = sqlite3_column_type(row, column);
    switch (static_cast<StoredType>(type)) {
        case StoredType::Int: {
            if (storage != SQLITE_INTEGER) return false;
            const std::int64_t number = sqlite3_column_int64(row, column);
            if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
                return false;
            out.emplace<std::int32_t>(static_cast<std::int32_t>(number));
            return true;
        }
        case StoredType::Float: {
            if (storage != SQLITE_INTEGER) return false;
            const std::int64_t bits = sqlite3_column_int64(row, column);
            if (bits < 0 || bits > std::numeric_limits<std::uint32_t>::max()) return false;
            out.emplace<FloatBits>(FloatBits{static_cast<std::uint32_t>(bits)});
            return true;
        }
        case StoredType::Bool:
            if (storage != SQLITE_INTEGER) return false;
            out.emplace<bool>(sqlite3_column_int64(row, column) != 0);
            return true;
        case StoredType::Text: {
            if (storage != SQLITE_TEXT) return false;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
            out.emplace<std::string>(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
            return true;
        }
    }
    return false;
}

}  // namespace

void SqliteSaveFile::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteSaveFile::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteSaveFile::SqliteSaveFile(Db db) : db_(std::move(db)) {}
SqliteSaveFile::~SqliteSaveFile() {
    // Copy the log into the file; if all of it made it, the log is spent.
    int log_frames = -1;
    int copied_frames = -1;
    const bool all_copied = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, &log_frames,
                                                      &copied_frames) == SQLITE_OK &&
                            log_frames == copied_frames;
    const std::string log_path = sqlite3_filename_wal(sqlite3_db_filename(db_.get(), "main"));
    put_.reset();
    erase_.reset();
    erase_all_.reset();
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    const bool closed = sqlite3_close(db_.release()) == SQLITE_OK;
    if (all_copied && closed) invalidate_spent_log(log_path);
}

// The log file is kept for its blocks (see kDurabilitySettings), but a spent
// log must not be read again: if the main file were replaced by another one,
// SQLite would lay the old log's pages over it. A log with a zeroed header
// holds no frames; the next commit writes a new header and frames in place.
void SqliteSaveFile::invalidate_spent_log(const std::string& log_path) {
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    constexpr std::array<char, 32> kZeroHeader{};
    if (::pwrite(fd, kZeroHeader.data(), kZeroHeader.size(), 0) == static_cast<ssize_t>(kZeroHeader.size()))
        ::fdatasync(fd);
    ::close(fd);
}

SqliteSaveFile::OpenResult SqliteSaveFile::open(const std::filesystem::path& path, const std::string& vfs) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(path.c_str(), &raw, flags, vfs.empty() ? nullptr : vfs.c_str());
    Db db(raw);
    if (code != SQLITE_OK) return failure(raw, code);
    sqlite3_extended_result_codes(raw, 1);

    // Exclusive before the first read: in WAL mode the log index then lives in
    // this process's memory and no lock is taken or released per transaction.
    if ((code = sqlite3_exec(raw, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(raw, code);

    // Tell our file from an empty one and from anything else before changing it.
    std::string text;
    std::int64_t application_id = 0;
    std::int64_t object_count = 0;
    if ((code = query_first(raw, "PRAGMA application_id", text, application_id)) != SQLITE_OK)
        return failure(raw, code);
    if ((code = query_first(raw, "SELECT count(*) FROM sqlite_schema", text, object_count)) != SQLITE_OK)
        return failure(raw, code);

    const bool created = application_id == 0 && object_count == 0;
    if (!created) {
        if (application_id != kApplicationId) return not_a_store("it is an SQLite file of another program");
        sqlite3_stmt* probe = nullptr;
        code = sqlite3_prepare_v2(raw, "SELECT key, type, value FROM saves", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (code != SQLITE_OK) return not_a_store("its table of saves is missing or changed");
        std::int64_t unused = 0;
        if ((code = query_first(raw, "PRAGMA quick_check", text, unused)) != SQLITE_OK) return failure(raw, code);
        if (text != "ok") return not_a_store("it is damaged: " + text);
    }

    std::int64_t unused = 0;
    if ((code = query_first(raw, "PRAGMA journal_mode=WAL", text, unused)) != SQLITE_OK)
        return failure(raw, code);
    if (text != "wal") {
        OpenResult result;
        result.message = "cannot switch the file to WAL mode (it stays in " + text + " mode)";
        return result;
    }
    if ((code = sqlite3_exec(raw, kDurabilitySettings, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(raw, code);
    int keep_log = 1;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &keep_log);
    if (created && (code = sqlite3_exec(raw, kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        OpenResult result = failure(raw, code);
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return result;
    }

    std::unique_ptr<SqliteSaveFile> file(new SqliteSaveFile(std::move(db)));
    if (!file->prepare_statements()) return failure(file->db_.get(), sqlite3_errcode(file->db_.get()));
    OpenResult result;
    result.status = OpenStatus::Opened;
    result.file = std::move(file);
    result.created = created;
    return result;
}

bool SqliteSaveFile::prepare_statements() {
    const auto prepare = [this](const char* sql, Statement& out) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        return code == SQLITE_OK;
    };
    return prepare("INSERT OR REPLACE INTO saves(key, type, value) VALUES(?1, ?2, ?3)", put_) &&
           prepare("DELETE FROM saves WHERE key = ?1", erase_) && prepare("DELETE FROM saves", erase_all_) &&
           prepare("BEGIN IMMEDIATE", begin_) && prepare("COMMIT", commit_) && prepare("ROLLBACK", rollback_);
}

bool SqliteSaveFile::load(const Visitor& visit, int& skipped) {
    skipped = 0;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT key, type, value FROM saves", -1, &raw, nullptr) != SQLITE_OK)
        return fail();
    const Statement select(raw);
    int code = SQLITE_OK;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
        StoredValue value;
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT || sqlite3_column_type(raw, 1) != SQLITE_INTEGER ||
            !decode(sqlite3_column_int(raw, 1), raw, 2, value)) {
            ++skipped;
            continue;
        }
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        visit(std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(raw, 0))), std::move(value));
    }
    return code == SQLITE_DONE || fail();
}

bool SqliteSaveFile::put(std::string_view key, const StoredValue& value) {
    sqlite3_stmt* statement = put_.get();
    bind_text(statement, 1, key);
    sqlite3_bind_int(statement, 2, static_cast<int>(type_of(value)));
    switch (type_of(value)) {
        case StoredType::Int: sqlite3_bind_int(statement, 3, std::get<std::int32_t>(value)); break;
        case StoredType::Float: sqlite3_bind_int64(statement, 3, std::get<FloatBits>(value).bits); break;
        case StoredType::Bool: sqlite3_bind_int(statement, 3, std::get<bool>(value) ? 1 : 0); break;
        case StoredType::Text: {
            bind_text(statement, 3, std::get<std::string>(value));
            break;
        }
    }
    return run(statement);
}

bool SqliteSaveFile::erase(std::string_view key) {
    bind_text(erase_.get(), 1, key);
    return run(erase_.get());
}

bool SqliteSaveFile::erase_all() { return run(erase_all_.get()); }
bool SqliteSaveFile::begin() { return run(begin_.get()); }
bool SqliteSaveFile::commit() { return run(commit_.get()); }

void SqliteSaveFile::rollback() {
    if (sqlite3_get_autocommit(db_.get()) == 0) run(rollback_.get());
}

bool SqliteSaveFile::run(sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    const bool ok = code == SQLITE_DONE || code == SQLITE_ROW;
    if (!ok) fail();
    sqlite3_reset(statement);
    return ok;
}

bool SqliteSaveFile::fail() {
    last_error_ = describe(db_.get(), sqlite3_extended_errcode(db_.get()));
    return false;
}

}  // namespace korvalin
