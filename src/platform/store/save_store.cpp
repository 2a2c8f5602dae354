#include "platform/store/save_store.h"

#include <stdlib.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/portable.h"
#include "platform/store/sqlite_save_file.h"
#include "platform/store/store_files.h"
#include "platform/store/stored_value.h"

namespace korvalin {

namespace fs = std::filesystem;

namespace {

// Lets the maps be searched with a string_view, without building a string.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

template <typename Value>
using KeyMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

std::string in_quotes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '\'').append(text).append(1, '\'');
    return quoted;
}

}  // namespace

struct SaveStore::Impl {
    Impl(fs::path dir_in, Log& log_in, Options options_in)
        : dir(std::move(dir_in)),
          file(store_file_path(dir, kDefaultFile)),
          log(log_in),
          options(std::move(options_in)),
          folder_lock(made(dir)) {
        if (folder_lock.busy()) throw_in_use();
        std::error_code ec;
        progress_before_start = has_content(file) || fs::exists(last_good_path(file), ec);
        connect();
    }

    [[noreturn]] void throw_in_use() const {
        throw SaveStoreInUse("the save file " + in_quotes(file.string()) +
                             " is in use by another copy of the game; close that one first (nothing was read or "
                             "saved)");
    }

    // A clean exit keeps a checked copy of the file, to fall back on should
    // the file be damaged later (unless the copy holds those bytes already).
    // Only a file that holds every change counts.
    // Changes that could not be saved yet get one more try; those that still
    // cannot be saved are named, so the player is told before they go.
    ~Impl() {
        try {
            if (!pending.empty() || pending_clear) flush();
        } catch (const std::exception& error) {  // a destructor must not throw
            report_failure(error.what());
        }
        if (!pending.empty() || pending_clear) {
            const std::size_t lost = pending.size() + (pending_clear ? 1 : 0);
            log.error(std::to_string(lost) + (lost == 1 ? " change" : " changes") + " could not be saved to " +
                      in_quotes(file.string()) + " and are lost with this session: " + last_failure);
            return;
        }
        if (!db || failing || !db->checkpoint()) return;
        std::string error;
        // A session that changed nothing leaves the file as the copy already
        // holds it: writing the copy again would only cost its disk syncs.
        const fs::path good = last_good_path(file);
        if (!same_file_content(file, good) && !copy_file_durably(file, good, error, verify_copy()))
            log.warning("could not keep a copy of the saves to fall back on: " + error);
        committed();
    }

    void committed() const {
        if (options.after_commit) options.after_commit();
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    static const fs::path& made(const fs::path& folder) {
        ensure_directory(folder);
        return folder;
    }

    // --- reads ---------------------------------------------------------------

    using Entry = KeyMap<StoredValue>::value_type;

    // Readers ask Exists() and then read the same key: the entry found first
    // is remembered so the read needs a comparison, not a second hash lookup.
    // Entries of an unordered_map keep their address until they are erased.
    const Entry* lookup(std::string_view key) const {
        if (last_hit != nullptr && last_hit->first == key) return last_hit;
        const auto found = cache.find(key);
        if (found == cache.end()) return nullptr;
        last_hit = &*found;
        return last_hit;
    }

    template <typename T>
    const T* find(std::string_view key) const {
        const Entry* entry = lookup(key);
        if (entry == nullptr) {
            warn_wrong_type(key, nullptr, type_of(StoredValue(std::in_place_type<T>)));
            return nullptr;
        }
        if (const T* value = std::get_if<T>(&entry->second)) return value;
        warn_wrong_type(key, &entry->second, type_of(StoredValue(std::in_place_type<T>)));
        return nullptr;
    }

    void warn_wrong_type(std::string_view key, const StoredValue* stored, StoredType wanted) const {
        if (warned.contains(key)) return;
        warned.emplace(key);
        const std::string held = stored != nullptr ? std::string("holds a ") + type_name(type_of(*stored))
                                                   : std::string("is not stored");
        log.warning("save key " + in_quotes(key) + " " + held + " and is read as " + type_name(wanted) + "; using " +
                    type_name(wanted) + " zero");
    }

    // --- writes --------------------------------------------------------------

    void write(std::string_view key, StoredValue value) {
        const auto found = cache.find(key);
        // The value and type the file already holds: that write is durable
        // already and commits nothing. Readers seed and rewrite unchanged
        // values at every scene start.
        if (found != cache.end() && found->second == value && merged && !pending.contains(key)) return;
        const StoredValue* stored = nullptr;
        if (found != cache.end()) {
            found->second = std::move(value);
            stored = &found->second;
        } else {
            stored = &cache.emplace(std::string(key), std::move(value)).first->second;
        }
        if (!warned.empty()) {
            if (const auto seen = warned.find(key); seen != warned.end()) warned.erase(seen);
        }
        write_through(key, stored);
    }

    void erase(std::string_view key) {
        const auto found = cache.find(key);
        if (found != cache.end()) {
            if (last_hit == &*found) last_hit = nullptr;
            cache.erase(found);
        } else if (merged) {
            return;  // absent: nothing to do
        }
        // Not yet merged (the file could not be read so far): erase it there too.
        write_through(key, nullptr);
    }

    // Makes one change durable; `value` null means erase. The common case is a
    // single committed statement; after a failure every pending change goes
    // together in one transaction.
    void write_through(std::string_view key, const StoredValue* value) {
        if (db && pending.empty() && !pending_clear) {
            if (value != nullptr ? db->put(key, *value) : db->erase(key)) {
                committed();
                return;
            }
            remember(key, value);
            lose_connection(db->last_error());
            return;
        }
        remember(key, value);
        flush();
    }

    void remember(std::string_view key, const StoredValue* value) {
        std::optional<StoredValue> change;
        if (value != nullptr) change = *value;
        pending.insert_or_assign(std::string(key), std::move(change));
    }

    void flush() {
        if (!db && !connect()) return;
        bool ok = db->begin();
        if (ok && pending_clear) ok = db->erase_all();
        for (auto change = pending.begin(); ok && change != pending.end(); ++change) {
            ok = change->second ? db->put(change->first, *change->second) : db->erase(change->first);
        }
        ok = ok && db->commit();
        if (!ok) {
            const std::string reason = db->last_error();
            db->rollback();
            lose_connection(reason);
            return;
        }
        committed();
        const std::size_t saved = pending.size();
        pending.clear();
        pending_clear = false;
        if (failing) {
            failing = false;
            log.warning("saves are written to " + in_quotes(file.string()) + " again (" + std::to_string(saved) +
                        " kept changes saved)");
        }
    }

    // After a failed write the connection is dropped; the next write opens the
    // file afresh, which also recovers whatever the log holds.
    void lose_connection(std::string reason) {  // by value: it may be the dropped connection's own text
        db.reset();
        report_failure("cannot save to " + in_quotes(file.string()) + ": " + reason);
    }

    void report_failure(const std::string& text) {
        last_failure = text;
        if (failing) return;
        failing = true;
        log.error(text + "; changes are kept for this session and saved with the next write that succeeds");
    }

    // --- the file ------------------------------------------------------------

    // Opens the store file, moving a damaged or foreign one aside first.
    // On the first success the file's values are merged into memory: values
    // changed in this session win over those in the file.
    //
    // Progress that exists but cannot be opened at start is never left
    // unread: it is read from a copy (the game then starts on it and its
    // changes wait in memory), and when even that fails the store refuses to
    // start, so that no first-run state can ever be written over it.
    bool connect() {
        SqliteSaveFile::OpenResult opened;
        if (auto lost = !merged ? lost_file() : std::nullopt) {
            opened.status = SqliteSaveFile::OpenStatus::NotAStore;
            opened.message = *lost;
        } else {
            opened = SqliteSaveFile::open(file, options.sqlite_vfs);
        }
        in_use = opened.status == SqliteSaveFile::OpenStatus::InUse;
        if (opened.status == SqliteSaveFile::OpenStatus::NotAStore) {
            std::string error;
            const std::optional<fs::path> moved = move_aside(file, local_time_stamp(), error);
            if (!moved) {
                const std::string problem = "save file " + in_quotes(file.string()) +
                                            " is not a readable save store (" + opened.message +
                                            ") and cannot be moved aside: " + error;
                if (!merged) read_what_exists(problem, true);
                report_failure(problem);
                return false;
            }
            const std::string restored = restore_last_good();
            log.warning("save file " + in_quotes(file.string()) + " is not a readable save store (" + opened.message +
                        "); moved " + (fs::exists(*moved) ? "it" : "what was left of it") + " to " +
                        in_quotes(moved->string()) + " and " + restored);
            opened = SqliteSaveFile::open(file, options.sqlite_vfs);
            in_use = opened.status == SqliteSaveFile::OpenStatus::InUse;
        }
        if (opened.status != SqliteSaveFile::OpenStatus::Opened) {
            const std::string problem = "cannot open the save file " + in_quotes(file.string()) + ": " + opened.message;
            // Not a store even now: the copy just restored was bad too, and
            // everything there was to read has been moved aside, kept.
            if (!merged && opened.status != SqliteSaveFile::OpenStatus::NotAStore) read_what_exists(problem, false);
            report_failure(problem);
            return false;
        }
        db = std::move(opened.file);
        if (opened.lost_commits > 0) report_lost_commits(opened.lost_commits);
        if (opened.created) {
            sync_directory(dir);
            // A new file holds none of what this session knows: save all of it.
            for (const auto& [key, value] : cache)
                if (!pending.contains(key)) pending.emplace(key, value);
        } else if (!merged) {
            merge_file_values();
        }
        merged = true;
        return true;
    }

    // The file's log lost commits that had returned as durable (it was
    // deleted, cut short or damaged while the game was stopped). SQLite then
    // reads the older state without a word; the store says so, and where the
    // copy of the last clean exit is, for whoever wants to look.
    void report_lost_commits(std::int64_t lost) {
        std::error_code ec;
        const fs::path good = last_good_path(file);
        log.error("the log of the save file, " + in_quotes(companion_path(file, kLogSuffix).string()) +
                  ", was deleted, cut short or damaged while the game was stopped: the last " + std::to_string(lost) +
                  " saved changes are not in it, and the saves are read as they were before them" +
                  (fs::exists(good, ec) ? "; the copy kept at the last clean exit is " + in_quotes(good.string())
                                        : std::string()));
    }

    // Why the store file is not where its progress is, when it is not: it
    // is missing or empty while the copy from the last clean exit or a log
    // of its own is there (a restore stopped half way, or the file deleted).
    // Such a file is treated as damaged: what is left is moved aside and the
    // last-good copy restored, instead of starting as on a first run.
    std::optional<std::string> lost_file() const {
        std::error_code ec;
        const auto status = fs::symlink_status(file, ec);
        const bool missing = status.type() == fs::file_type::not_found;
        const bool empty = !missing && fs::is_regular_file(status) && fs::file_size(file, ec) == 0 && !ec;
        if (!missing && !empty) return std::nullopt;
        const bool good_copy = fs::exists(last_good_path(file), ec);
        const bool own_log = has_content(companion_path(file, kLogSuffix));
        if (!good_copy && !own_log) return std::nullopt;  // a first run, or a file reset by the game
        return missing ? "it is missing" : "it is empty";
    }

    static bool has_content(const fs::path& path) {
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        return !ec && size > 0;
    }

    // At start, when the file cannot be opened now (its folder is read-only,
    // another program holds it, it cannot be moved aside): reads the saves
    // from a copy in a scratch folder, so the game starts on its real
    // progress. The copy is of the file with its log, or of the last-good
    // copy when the file is missing or `damaged`. Throws when progress exists
    // and cannot be read even so.
    void read_what_exists(const std::string& problem, bool damaged) {
        std::error_code ec;
        const bool file_there = !damaged && fs::exists(fs::symlink_status(file, ec)) && has_content(file);
        const fs::path source = file_there ? file : last_good_path(file);
        // No progress anywhere (a file only this start made holds none): a first run is the truth.
        if (!progress_before_start || !fs::exists(fs::symlink_status(source, ec))) return;
        std::string error;
        std::optional<std::size_t> read = read_copy(source, file_there, error);
        if (!read) {
            if (in_use) throw_in_use();
            throw SaveStoreUnreadable("the saves in " + in_quotes(file.string()) + " cannot be read now (" + problem +
                                      "; " + error +
                                      "); nothing was read or changed. Make the folder readable and writable and "
                                      "start again");
        }
        merged = true;
        log.warning("read " + std::to_string(*read) + " saves from a copy of " + in_quotes(source.string()) +
                    " because the save file cannot be opened now; changes are kept for this session until it can");
    }

    // Copies `source` (with its log when `with_log`) into a scratch folder and
    // reads the copy into the cache. The number of saves read, or nothing
    // with `error` set.
    std::optional<std::size_t> read_copy(const fs::path& source, bool with_log, std::string& error) {
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec) temp = "/tmp";
        std::string pattern = (temp / "korvalin-saves-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "no scratch folder for a copy: " + std::generic_category().message(errno);
            return std::nullopt;
        }
        const fs::path scratch = pattern;
        const fs::path copy = store_file_path(scratch, kDefaultFile);
        std::optional<std::size_t> read;
        const fs::path log_file = companion_path(source, kLogSuffix);
        if (copy_file_durably(source, copy, error) &&
            (!with_log || !has_content(log_file) ||
             copy_file_durably(log_file, companion_path(copy, kLogSuffix), error))) {
            // The copy lies in a folder of its own: SQLite's default VFS serves it.
            SqliteSaveFile::OpenResult opened = SqliteSaveFile::open(copy, "");
            if (opened.status == SqliteSaveFile::OpenStatus::Opened && !opened.created) {
                db = std::move(opened.file);
                merge_file_values();
                db.reset();
                read = cache.size();
            } else {
                error = opened.status == SqliteSaveFile::OpenStatus::Opened
                            ? "the copy holds no saves"
                            : "the copy cannot be read: " + opened.message;
            }
        }
        fs::remove_all(scratch, ec);
        return read;
    }

    // Puts the copy from the last clean exit in place of a file just moved
    // aside. Says what the store starts with, for the warning. The copy is
    // written beside the file, synced, checked and renamed over it, and the
    // folder synced: a stop at any point leaves no file (and the copy, to be
    // restored at the next start) or the whole restored file.
    std::string restore_last_good() {
        const fs::path good = last_good_path(file);
        std::error_code ec;
        if (!fs::exists(good, ec)) return "starting with empty saves";
        std::string error;
        if (!copy_file_durably(good, file, error, verify_copy()))
            return "starting with empty saves (the copy from the last clean exit cannot be used: " + error + ")";
        return "restored the saves kept at the last clean exit";
    }

    CopyCheck verify_copy() const {
        return [vfs = options.sqlite_vfs](const fs::path& copy) { return SqliteSaveFile::verify_copy(copy, vfs); };
    }

    void merge_file_values() {
        int skipped = 0;
        db->load(
            [this](std::string key, StoredValue value) {
                if (cache.contains(key) || pending.contains(key)) return;
                cache.emplace(std::move(key), std::move(value));
            },
            skipped);
        if (skipped > 0)
            log.warning("ignored " + std::to_string(skipped) + " unreadable saves in " + in_quotes(file.string()));
    }

    void erase_file() {
        last_hit = nullptr;
        cache.clear();
        pending.clear();
        warned.clear();
        db.reset();
        merged = true;  // what the file held is gone, never to be read back
        std::string error;
        if (remove_store_file(file, error)) {
            pending_clear = false;
            committed();
            return;
        }
        // The file stays: empty it instead, now or with a later write.
        log.warning("cannot remove the save file: " + error + "; emptying it instead");
        pending_clear = true;
        flush();
    }

    fs::path dir;
    fs::path file;
    Log& log;
    Options options;
    FolderLock folder_lock;
    std::unique_ptr<SqliteSaveFile> db;  // null while the file cannot be opened
    KeyMap<StoredValue> cache;
    KeyMap<std::optional<StoredValue>> pending;  // changes not yet durable; nullopt erases
    bool pending_clear = false;                  // the file must be emptied first
    bool failing = false;                        // one error per run of failures
    bool merged = false;                         // the file's values are in the cache
    bool in_use = false;                         // the last open found another program holding the file
    std::string last_failure;                    // why the last write or open failed
    bool progress_before_start = false;          // a save file with content, or its last-good copy, was there
    mutable KeySet warned;
    KeyObserver observer;
    mutable const Entry* last_hit = nullptr;
};

SaveStore::SaveStore(fs::path dir, Log& log) : SaveStore(std::move(dir), log, Options{}) {}
SaveStore::SaveStore(fs::path dir, Log& log, Options options)
    : impl_(std::make_unique<Impl>(std::move(dir), log, std::move(options))) {}
SaveStore::~SaveStore() = default;

bool SaveStore::Exists(std::string_view key) const {
    if (impl_->observer) impl_->observer(key);
    return impl_->lookup(key) != nullptr;
}

void SaveStore::set_key_observer(KeyObserver observer) { impl_->observer = std::move(observer); }

std::optional<StoredType> SaveStore::TypeOf(std::string_view key) const {
    if (impl_->observer) impl_->observer(key);
    const auto* entry = impl_->lookup(key);
    if (entry == nullptr) return std::nullopt;
    return type_of(entry->second);
}

std::int32_t SaveStore::ReadInt(std::string_view key) const {
    const auto* value = impl_->find<std::int32_t>(key);
    return value != nullptr ? *value : 0;
}

float SaveStore::ReadFloat(std::string_view key) const {
    const auto* value = impl_->find<FloatBits>(key);
    return value != nullptr ? portable::bit_cast<float>(value->bits) : 0.0f;
}

bool SaveStore::ReadBool(std::string_view key) const {
    const auto* value = impl_->find<bool>(key);
    return value != nullptr && *value;
}

std::string SaveStore::ReadText(std::string_view key) const {
    const auto* value = impl_->find<std::string>(key);
    return value != nullptr ? *value : std::string();
}

void SaveStore::WriteInt(std::string_view key, std::int32_t value) {
    impl_->write(key, StoredValue(std::in_place_type<std::int32_t>, value));
}

void SaveStore::WriteFloat(std::string_view key, float value) {
    impl_->write(key, StoredValue(std::in_place_type<FloatBits>, FloatBits{portable::bit_cast<std::uint32_t>(value)}));
}

void SaveStore::WriteBool(std::string_view key, bool value) {
    impl_->write(key, StoredValue(std::in_place_type<bool>, value));
}

void SaveStore::WriteText(std::string_view key, std::string_view value) {
    impl_->write(key, StoredValue(std::in_place_type<std::string>, value));
}

void SaveStore::Erase(std::string_view key) { impl_->erase(key); }

void SaveStore::Erase(std::string_view key, std::string_view file) {
    if (file == kDefaultFile) {
        impl_->erase(key);
        return;
    }
    if (!is_plain_file_name(file)) {
        impl_->log.warning("ignored erase in save file " + in_quotes(file) + ": not a plain file name");
        return;
    }
    const fs::path other = store_file_path(impl_->dir, file);
    std::error_code ec;
    if (!fs::exists(other, ec)) return;
    SqliteSaveFile::OpenResult opened = SqliteSaveFile::open(other, impl_->options.sqlite_vfs);
    if (opened.status != SqliteSaveFile::OpenStatus::Opened || !opened.file->erase(key)) {
        const std::string reason = opened.file ? opened.file->last_error() : opened.message;
        impl_->log.error("cannot erase " + in_quotes(key) + " in " + in_quotes(other.string()) + ": " + reason);
        return;
    }
    impl_->committed();
}

void SaveStore::EraseFile(std::string_view file) {
    if (file == kDefaultFile) {
        impl_->erase_file();
        return;
    }
    if (!is_plain_file_name(file)) {
        impl_->log.warning("ignored removal of save file " + in_quotes(file) + ": not a plain file name");
        return;
    }
    std::string error;
    if (!remove_store_file(store_file_path(impl_->dir, file), error)) impl_->log.error(error);
    else impl_->committed();
}

const fs::path& SaveStore::file_path() const { return impl_->file; }

bool SaveStore::has_unsaved_changes() const { return !impl_->pending.empty() || impl_->pending_clear; }

}  // namespace korvalin
