#include "platform/store/sqlite_save_file.h"

#include <sqlite3.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

#include "platform/core/data_file.h"
#include "platform/core/portable.h"
#include "platform/store/store_files.h"

namespace korvalin {

namespace {

// "KRVL" in the file header tells our store file from any other SQLite file.
constexpr int kApplicationId = 0x4B52564C;

// The tables exactly as they are created; a file whose schema says anything
// else (other columns or keys, indexes, triggers) is not ours to write to.
constexpr std::string_view kSavesTableBeforeChecksums =
    "CREATE TABLE saves(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr std::string_view kSavesTable =
    "CREATE TABLE saves(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, crc INTEGER) WITHOUT ROWID";
constexpr std::string_view kSealTableBeforeGeneration =
    "CREATE TABLE seal(id INTEGER PRIMARY KEY CHECK(id = 0), rows INTEGER NOT NULL, sum INTEGER NOT NULL)";
// The generation counts commits; adding its column to the table above gives
// exactly this text.
constexpr std::string_view kSealTable =
    "CREATE TABLE seal(id INTEGER PRIMARY KEY CHECK(id = 0), rows INTEGER NOT NULL, sum INTEGER NOT NULL, generation "
    "INTEGER NOT NULL DEFAULT 0)";

// The generation is stored with a 15-bit CRC above its 48 bits, so that a
// damaged generation reads as a damaged file and not as lost commits.
std::int64_t sealed_generation(std::int64_t generation) {
    const auto value = static_cast<std::uint64_t>(generation) & ((std::uint64_t{1} << 48) - 1);
    std::array<unsigned char, 6> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), bytes.data(), bytes.size());
    return static_cast<std::int64_t>(((static_cast<std::uint64_t>(crc) & 0x7FFF) << 48) | value);
}

std::optional<std::int64_t> unsealed_generation(std::int64_t stored) {
    const std::int64_t generation = stored & ((std::int64_t{1} << 48) - 1);
    if (sealed_generation(generation) != stored) return std::nullopt;
    return generation;
}

std::string add_generation_schema() {
    return "BEGIN IMMEDIATE;ALTER TABLE seal ADD COLUMN generation INTEGER NOT NULL DEFAULT 0;"
           "UPDATE seal SET generation = " +
           std::to_string(sealed_generation(0)) + ";COMMIT;";
}
static_assert(kApplicationId == 1263687244);

std::string create_schema() {
    return "BEGIN IMMEDIATE;" + std::string(kSavesTable) + ";" + std::string(kSealTable) +
           ";INSERT INTO seal VALUES(0, 0, 0, " + std::to_string(sealed_generation(0)) +
           ");PRAGMA application_id=1263687244;COMMIT;";
}

// The checksum column and the seal came later: a file without them is given
// them when it is opened, its values kept. Adding the column leaves the
// table's text exactly as kSavesTable.
std::string add_checksums_schema() {
    return "ALTER TABLE saves ADD COLUMN crc INTEGER;" + std::string(kSealTable) +
           ";INSERT INTO seal VALUES(0, 0, 0, " + std::to_string(sealed_generation(0)) + ");";
}

constexpr const char* kSelectRows = "SELECT key, type, value, crc FROM saves";
constexpr const char* kSelectOldRows = "SELECT key, type, value FROM saves";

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

bool file_size_is_limited() {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

std::string describe(sqlite3* db, int code) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    text += " (SQLite code " + std::to_string(code) + ")";
    // SQLite calls a full disk "full", and a write past a file size limit
    // (EFBIG, with SIGXFSZ ignored) an I/O error of writing.
    const int system_error = db != nullptr ? sqlite3_system_errno(db) : 0;
    const bool no_room = (code & 0xff) == SQLITE_FULL || system_error == ENOSPC || system_error == EFBIG ||
                         system_error == EDQUOT || (code == SQLITE_IOERR_WRITE && file_size_is_limited());
    return no_room ? std::string(kNoRoom) + " (" + text + ")" : text;
}

// Failures of the moment (rights, the device, memory, a lock) leave the file
// as it is, to be tried again. Every other failure comes from what the file
// holds ("file is not a database", "database disk image is malformed",
// "unsupported file format", ...): the store cannot use it.
SqliteSaveFile::OpenStatus status_of(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return SqliteSaveFile::OpenStatus::InUse;
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_INTERRUPT:
        case SQLITE_NOLFS:
        case SQLITE_AUTH: return SqliteSaveFile::OpenStatus::Failed;
        default: return SqliteSaveFile::OpenStatus::NotAStore;
    }
}

SqliteSaveFile::OpenResult failure(sqlite3* db, int code) {
    SqliteSaveFile::OpenResult result;
    result.status = status_of(code);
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

// The checksum of one row: its key, type and value as the store keeps them.
std::uint32_t row_checksum(std::string_view key, const StoredValue& value) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto add = [&crc](const void* bytes, std::size_t size) {
        crc = crc32_z(crc, static_cast<const Bytef*>(bytes), size);
    };
    add(key.data(), key.size());
    const std::array<unsigned char, 2> type{0, static_cast<unsigned char>(type_of(value))};
    add(type.data(), type.size());
    std::uint32_t number = 0;
    switch (type_of(value)) {
        case StoredType::Int: number = static_cast<std::uint32_t>(std::get<std::int32_t>(value)); break;
        case StoredType::Float: number = std::get<FloatBits>(value).bits; break;
        case StoredType::Bool: number = std::get<bool>(value) ? 1 : 0; break;
        case StoredType::Text: {
            const std::string& text = std::get<std::string>(value);
            add(text.data(), text.size());
            return static_cast<std::uint32_t>(crc);
        }
    }
    const std::array<unsigned char, 4> little{static_cast<unsigned char>(number),
                                              static_cast<unsigned char>(number >> 8),
                                              static_cast<unsigned char>(number >> 16),
                                              static_cast<unsigned char>(number >> 24)};
    add(little.data(), little.size());
    return static_cast<std::uint32_t>(crc);
}

// The file format versions in the header (bytes 18 and 19) are 1 or 2 in
// every file this store can write to; SQLite opens a file with a later one
// for reading only, and the store could never save to it.
// A file shorter than the smallest page (512 bytes) but not empty is no
// database either, though SQLite would take it for an empty one and write
// over it.
std::optional<std::string> header_problem(const std::filesystem::path& path) {
    // SQLite would wait for ever opening a FIFO, and read a device to no end.
    for (const char* suffix : {"", "-wal"})
        if (exists_but_not_regular(path.string() + suffix))
            return std::string(*suffix != 0 ? "its log" : "it") + " is not a regular file";
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return std::nullopt;  // absent or empty: a new store
    if (size < 512) return "it is too short to be a save store";
    std::ifstream in(path, std::ios::binary);
    std::array<char, 100> header{};
    if (!in.read(header.data(), header.size())) return std::nullopt;  // unreadable now: SQLite says why
    if (std::string_view(header.data(), 16) != std::string_view("SQLite format 3\0", 16)) return std::nullopt;
    for (const int at : {18, 19}) {
        const int version = static_cast<unsigned char>(header[static_cast<std::size_t>(at)]);
        if (version != 1 && version != 2) return "it has an unsupported file format version";
    }
    return std::nullopt;
}

// The rows, their checksums and the seal, read from the file and checked.
struct CheckedRows {
    std::vector<std::pair<std::string, StoredValue>> rows;
    std::unordered_map<std::string, std::uint32_t> checksums;
    std::int64_t count = 0;
    std::uint64_t sum = 0;
    int skipped = 0;       // rows of an old file that could not be read
    std::string damage;    // why the file is damaged, if it is
    int code = SQLITE_OK;  // SQLite's code when reading failed
};

// Reads every row. With `with_checksums` each row must match its checksum
// and the whole the seal; without, rows whose value does not match their
// type are counted in `skipped`.
CheckedRows read_rows(sqlite3* db, bool with_checksums) {
    CheckedRows out;
    sqlite3_stmt* raw = nullptr;
    if ((out.code = sqlite3_prepare_v2(db, with_checksums ? kSelectRows : kSelectOldRows, -1, &raw, nullptr)) !=
        SQLITE_OK)
        return out;
    int code = SQLITE_OK;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
        StoredValue value;
        const bool readable = sqlite3_column_type(raw, 0) == SQLITE_TEXT &&
                              sqlite3_column_type(raw, 1) == SQLITE_INTEGER &&
                              decode(sqlite3_column_int(raw, 1), raw, 2, value);
        const auto* key_bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        std::string key(key_bytes != nullptr ? key_bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        if (!with_checksums) {
            if (!readable) {
                ++out.skipped;
                continue;
            }
        } else {
            if (!readable || sqlite3_column_type(raw, 3) != SQLITE_INTEGER ||
                sqlite3_column_int64(raw, 3) != row_checksum(key, value)) {
                out.damage = "a stored value does not match its checksum";
                break;
            }
        }
        const std::uint32_t crc = row_checksum(key, value);
        if (!out.checksums.emplace(key, crc).second) {
            out.damage = "a key is stored twice";
            break;
        }
        out.sum += crc;
        ++out.count;
        out.rows.emplace_back(std::move(key), std::move(value));
    }
    sqlite3_finalize(raw);
    if (!out.damage.empty()) return out;
    if (code != SQLITE_DONE) {
        out.code = code;
        return out;
    }
    if (!with_checksums) return out;

    std::string text;
    std::int64_t rows = -1;
    std::int64_t sum = 0;
    if ((out.code = query_first(db, "SELECT rows FROM seal WHERE id = 0", text, rows)) != SQLITE_OK) return out;
    if ((out.code = query_first(db, "SELECT sum FROM seal WHERE id = 0", text, sum)) != SQLITE_OK) return out;
    if (rows != out.count || portable::bit_cast<std::uint64_t>(sum) != out.sum)
        out.damage = "its saves do not match their seal (rows lost or added)";
    return out;
}

// Which tables the file has: the current ones, those from before checksums,
// or something else.
enum class Schema { Current, BeforeGeneration, BeforeChecksums, Foreign };

Schema schema_of(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", -1, &raw, nullptr) !=
        SQLITE_OK)
        return Schema::Foreign;
    std::vector<std::string> objects;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        std::string object;
        for (int column = 0; column < 3; ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
            object += text != nullptr ? text : "";
            object += '\n';
        }
        objects.push_back(std::move(object));
    }
    sqlite3_finalize(raw);
    const auto entry = [](std::string_view name, std::string_view sql) {
        return "table\n" + std::string(name) + "\n" + std::string(sql) + "\n";
    };
    const std::vector<std::string> current = {entry("saves", kSavesTable), entry("seal", kSealTable)};
    const std::vector<std::string> before_generation = {entry("saves", kSavesTable),
                                                        entry("seal", kSealTableBeforeGeneration)};
    const std::vector<std::string> before = {entry("saves", kSavesTableBeforeChecksums)};
    if (objects == current) return Schema::Current;
    if (objects == before_generation) return Schema::BeforeGeneration;
    if (objects == before) return Schema::BeforeChecksums;
    return Schema::Foreign;
}

// Tells our file from an empty one and from anything else, and checks its
// pages. Nothing when it is ours and sound, else the failure.
std::optional<SqliteSaveFile::OpenResult> check_store(sqlite3* raw, bool& created, Schema& schema) {
    std::string text;
    std::int64_t application_id = 0;
    std::int64_t object_count = 0;
    int code = SQLITE_OK;
    if ((code = query_first(raw, "PRAGMA application_id", text, application_id)) != SQLITE_OK)
        return failure(raw, code);
    if ((code = query_first(raw, "SELECT count(*) FROM sqlite_schema", text, object_count)) != SQLITE_OK)
        return failure(raw, code);
    created = application_id == 0 && object_count == 0;
    if (created) return std::nullopt;
    if (application_id != kApplicationId) return not_a_store("it is an SQLite file of another program");
    schema = schema_of(raw);
    if (schema == Schema::Foreign) return not_a_store("its tables are missing or changed");
    std::int64_t unused = 0;
    // The full check: the quick one misses rows out of key order, which
    // lookups by key would then not find.
    if ((code = query_first(raw, "PRAGMA integrity_check(1)", text, unused)) != SQLITE_OK) return failure(raw, code);
    if (text != "ok") return not_a_store("it is damaged: " + text.substr(0, 200));
    return std::nullopt;
}

// A path as an SQLite URI file name, so that "?", "#" and "%" stay part of it.
std::string file_uri(const std::filesystem::path& path) {
    std::string uri = "file:";
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);  // called from destructors: no throwing
    for (const char c : (ec ? path : full).string()) {
        if (c == '?' || c == '#' || c == '%') {
            constexpr const char* kHex = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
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
    seal_.reset();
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
    if (auto problem = header_problem(path)) return not_a_store(*problem);
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(path.c_str(), &raw, flags, vfs.empty() ? nullptr : vfs.c_str());
    Db db(raw);
    if (code != SQLITE_OK) return failure(raw, code);
    sqlite3_extended_result_codes(raw, 1);

    // Exclusive before the first read: in WAL mode the log index then lives in
    // this process's memory and no lock is taken or released per transaction.
    // It also keeps a second copy of the game off the file while this one runs.
    if ((code = sqlite3_exec(raw, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(raw, code);

    bool created = false;
    Schema schema = Schema::Current;
    if (auto refused = check_store(raw, created, schema)) return std::move(*refused);

    std::string text;
    std::int64_t unused = 0;
    if ((code = query_first(raw, "PRAGMA journal_mode=WAL", text, unused)) != SQLITE_OK) return failure(raw, code);
    if (text != "wal") {
        OpenResult result;
        result.message = "cannot switch the file to WAL mode (it stays in " + text + " mode)";
        return result;
    }
    if ((code = sqlite3_exec(raw, kDurabilitySettings, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(raw, code);
    int keep_log = 1;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &keep_log);
    if (created && (code = sqlite3_exec(raw, create_schema().c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        OpenResult result = failure(raw, code);
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return result;
    }

    if (schema == Schema::BeforeGeneration &&
        (code = sqlite3_exec(raw, add_generation_schema().c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        OpenResult result = failure(raw, code);
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return result;
    }

    std::unique_ptr<SqliteSaveFile> file(new SqliteSaveFile(std::move(db)));
    OpenResult result;
    if (schema == Schema::BeforeChecksums) {
        std::string damage;
        if (!file->add_checksums(damage))
            return damage.empty() ? failure(file->db_.get(), file->last_code_) : not_a_store(damage);
        result.upgraded = static_cast<int>(file->checksums_.size());
    } else {
        CheckedRows checked = read_rows(file->db_.get(), true);
        if (!checked.damage.empty()) return not_a_store(checked.damage);
        if (checked.code != SQLITE_OK) return failure(file->db_.get(), checked.code);
        file->take(std::move(checked.rows), std::move(checked.checksums), checked.count, checked.sum, checked.skipped);
    }
    std::int64_t stored_generation = 0;
    if ((code = query_first(file->db_.get(), "SELECT generation FROM seal WHERE id = 0", text, stored_generation)) !=
        SQLITE_OK)
        return failure(file->db_.get(), code);
    const std::optional<std::int64_t> unsealed = unsealed_generation(stored_generation);
    if (!unsealed) return not_a_store("its seal is damaged");
    const std::int64_t generation = *unsealed;
    file->seal_value_.generation = generation;
    if (!file->prepare_statements()) return failure(file->db_.get(), sqlite3_errcode(file->db_.get()));
    // A generation recorded beyond the file's own: commits that returned
    // success are not in the file and its log any more.
    // The mark is lowered to the file's generation once the loss is known, so
    // that it is reported once, but never raised here: what was read may be
    // a commit that failed and is not durable. The next commit raises it.
    file->mark_ = CommitMark(path);
    if (const auto recorded = file->mark_.read(); recorded && *recorded > generation) {
        result.lost_commits = *recorded - generation;
        file->mark_.write(generation);
    }
    result.status = OpenStatus::Opened;
    result.file = std::move(file);
    result.created = created;
    return result;
}

std::optional<std::string> SqliteSaveFile::verify_copy(const std::filesystem::path& path, const std::string& vfs) {
    if (auto problem = header_problem(path)) return problem;
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(file_uri(path).c_str(), &raw, flags, vfs.empty() ? nullptr : vfs.c_str());
    const Db db(raw);
    if (code != SQLITE_OK) return describe(raw, code);
    bool created = false;
    Schema schema = Schema::Current;
    if (auto refused = check_store(raw, created, schema)) return refused->message;
    if (created) return "it is empty";
    if (schema == Schema::BeforeChecksums) return "its saves have no checksums";
    const CheckedRows checked = read_rows(raw, true);
    if (!checked.damage.empty()) return checked.damage;
    if (checked.code != SQLITE_OK) return describe(raw, checked.code);
    if (schema == Schema::Current) {
        std::string text;
        std::int64_t stored_generation = 0;
        if ((code = query_first(raw, "SELECT generation FROM seal WHERE id = 0", text, stored_generation)) != SQLITE_OK)
            return describe(raw, code);
        if (!unsealed_generation(stored_generation)) return "its seal is damaged";
    }
    return std::nullopt;
}

void SqliteSaveFile::take(Rows rows, Checksums checksums, std::int64_t count, std::uint64_t sum, int skipped) {
    loaded_ = std::move(rows);
    checksums_ = std::move(checksums);
    seal_value_.rows = count;
    seal_value_.sum = sum;
    skipped_ = skipped;
}

// A file from before checksums: its readable rows get theirs, the others go,
// and the seal is written, all in one transaction.
bool SqliteSaveFile::add_checksums(std::string& damage) {
    sqlite3* db = db_.get();
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    CheckedRows old = read_rows(db, false);
    damage = old.damage;
    bool ok = damage.empty() && old.code == SQLITE_OK &&
              sqlite3_exec(db, add_checksums_schema().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* raw = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "UPDATE saves SET crc = ?2 WHERE key = ?1", -1, &raw, nullptr) == SQLITE_OK;
    const Statement update(raw);
    for (const auto& [key, value] : old.rows) {
        if (!ok) break;
        bind_text(raw, 1, key);
        sqlite3_bind_int64(raw, 2, old.checksums.at(key));
        ok = run(raw);
        if (ok && sqlite3_changes(db) != 1) {
            damage = "its rows cannot be found by their keys";
            ok = false;
        }
    }
    // Rows whose value does not match their type have no checksum to get.
    ok = ok && sqlite3_exec(db, "DELETE FROM saves WHERE crc IS NULL", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        take(std::move(old.rows), std::move(old.checksums), old.count, old.sum, old.skipped);
        ok = prepare_statements() && write_seal() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!ok) {
        if (last_code_ == SQLITE_OK) fail();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

bool SqliteSaveFile::prepare_statements() {
    const auto prepare = [this](const char* sql, Statement& out) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        return code == SQLITE_OK;
    };
    return prepare("INSERT OR REPLACE INTO saves(key, type, value, crc) VALUES(?1, ?2, ?3, ?4)", put_) &&
           prepare("DELETE FROM saves WHERE key = ?1", erase_) && prepare("DELETE FROM saves", erase_all_) &&
           prepare("UPDATE seal SET rows = ?1, sum = ?2, generation = ?3 WHERE id = 0", seal_) &&
           prepare("BEGIN IMMEDIATE", begin_) && prepare("COMMIT", commit_) && prepare("ROLLBACK", rollback_);
}

void SqliteSaveFile::load(const Visitor& visit, int& skipped) {
    skipped = skipped_;
    for (auto& [key, value] : loaded_) visit(std::move(key), std::move(value));
    loaded_.clear();
    loaded_.shrink_to_fit();
}

bool SqliteSaveFile::checkpoint() {
    int log_frames = -1;
    int copied_frames = -1;
    return sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, &log_frames, &copied_frames) ==
               SQLITE_OK &&
           log_frames == copied_frames;
}

bool SqliteSaveFile::write_seal() {
    seal_value_.generation += 1;
    sqlite3_bind_int64(seal_.get(), 1, seal_value_.rows);
    sqlite3_bind_int64(seal_.get(), 2, portable::bit_cast<std::int64_t>(seal_value_.sum));
    sqlite3_bind_int64(seal_.get(), 3, sealed_generation(seal_value_.generation));
    return run(seal_.get());
}

// On failure the seal and checksums in memory are put back; the store drops
// a connection whose transaction failed in any case.
template <typename Change>
bool SqliteSaveFile::with_seal(Change change) {
    const bool own_transaction = sqlite3_get_autocommit(db_.get()) != 0;
    if (own_transaction && !run(begin_.get())) return false;
    const bool ok = change() && write_seal() && (!own_transaction || run(commit_.get()));
    if (!ok && own_transaction) rollback();
    if (ok && own_transaction) mark_.write(seal_value_.generation);
    return ok;
}

bool SqliteSaveFile::put(std::string_view key, const StoredValue& value) {
    const std::uint32_t crc = row_checksum(key, value);
    const Seal before = seal_value_;
    auto found = checksums_.find(std::string(key));
    const std::optional<std::uint32_t> old = found != checksums_.end() ? std::optional(found->second) : std::nullopt;
    seal_value_.rows += old ? 0 : 1;
    seal_value_.sum = seal_value_.sum - old.value_or(0) + crc;
    const bool ok = with_seal([&] {
        sqlite3_stmt* statement = put_.get();
        bind_text(statement, 1, key);
        sqlite3_bind_int(statement, 2, static_cast<int>(type_of(value)));
        switch (type_of(value)) {
            case StoredType::Int: sqlite3_bind_int(statement, 3, std::get<std::int32_t>(value)); break;
            case StoredType::Float: sqlite3_bind_int64(statement, 3, std::get<FloatBits>(value).bits); break;
            case StoredType::Bool: sqlite3_bind_int(statement, 3, std::get<bool>(value) ? 1 : 0); break;
            case StoredType::Text: bind_text(statement, 3, std::get<std::string>(value)); break;
        }
        sqlite3_bind_int64(statement, 4, crc);
        return run(statement);
    });
    if (!ok) {
        seal_value_ = before;
        return false;
    }
    if (found != checksums_.end()) found->second = crc;
    else checksums_.emplace(std::string(key), crc);
    return true;
}

bool SqliteSaveFile::erase(std::string_view key) {
    const auto found = checksums_.find(std::string(key));
    if (found == checksums_.end()) return true;  // not in the file
    const Seal before = seal_value_;
    seal_value_.rows -= 1;
    seal_value_.sum -= found->second;
    const bool ok = with_seal([&] {
        bind_text(erase_.get(), 1, key);
        return run(erase_.get());
    });
    if (!ok) {
        seal_value_ = before;
        return false;
    }
    checksums_.erase(found);
    return true;
}

bool SqliteSaveFile::erase_all() {
    const Seal before = seal_value_;
    seal_value_.rows = 0;
    seal_value_.sum = 0;
    if (!with_seal([&] { return run(erase_all_.get()); })) {
        seal_value_ = before;
        return false;
    }
    checksums_.clear();
    return true;
}

bool SqliteSaveFile::begin() { return run(begin_.get()); }
// The seal is written with every commit, so that no commit is empty: an
// empty one would return without a sync, while what it follows (changes
// read back after a failed commit, say) may not be on the device yet.
bool SqliteSaveFile::commit() {
    if (!write_seal() || !run(commit_.get())) return false;
    mark_.write(seal_value_.generation);
    return true;
}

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
    last_code_ = sqlite3_extended_errcode(db_.get());
    last_error_ = describe(db_.get(), last_code_);
    return false;
}

// --- the commit mark ----------------------------------------------------------

CommitMark::CommitMark(const std::filesystem::path& store_file) {
    const std::string path = companion_path(store_file, kMarkSuffix).string();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

CommitMark::~CommitMark() {
    if (fd_ >= 0) ::close(fd_);
}

CommitMark::CommitMark(CommitMark&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

CommitMark& CommitMark::operator=(CommitMark&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// The generation, little-endian, then its complement: a mark that does not
// match itself is no mark.
std::optional<std::int64_t> CommitMark::read() const {
    if (fd_ < 0) return std::nullopt;
    std::array<unsigned char, 16> bytes{};
    if (::pread(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return std::nullopt;
    std::uint64_t value = 0;
    std::uint64_t complement = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[static_cast<std::size_t>(i)];
        complement = (complement << 8) | bytes[static_cast<std::size_t>(i + 8)];
    }
    if (value != ~complement) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

void CommitMark::write(std::int64_t generation) {
    if (fd_ < 0) return;
    const auto value = static_cast<std::uint64_t>(generation);
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        bytes[i + 8] = static_cast<unsigned char>(~value >> (8 * i));
    }
    // No sync: the mark only has to outlive the process, which the page
    // cache sees to. After a power cut it can only be older than the log,
    // which was synced before it was written.
    if (::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd_);  // a mark that cannot be kept is no mark: never compare against a stale one
        fd_ = -1;
    }
}

}  // namespace korvalin
