#pragma once
// SaveStore: the game's one persistent typed key-value store.
//
// One SQLite file with base name "Saves" in the save directory, served from an
// in-memory copy and written through: every write is committed (WAL,
// synchronous FULL) before the call returns. Readers ask Exists() first.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/store/stored_value.h"

namespace korvalin {

class Log;

// Thrown when another copy of the game holds the save file: the store never
// reads or writes a file that another process has open.
class SaveStoreInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when saves exist that cannot be read now (no rights, a device
// failing): the store does not start on an empty state that it would later
// write over them. The message says what to do.
class SaveStoreUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SaveStore {
public:
    static constexpr std::string_view kDefaultFile = "Saves";

    struct Options {
        // The SQLite VFS to open the file with; empty for SQLite's default.
        // Tests pass one that fails on demand, like a full disk.
        std::string sqlite_vfs;
        // Called after each change is committed to the file, and after the
        // copy to fall back on is kept: the browser game copies its file
        // system to the browser's storage there.
        std::function<void()> after_commit = {};
    };

    // Opens or creates the store in `dir`. A file that is not a readable store,
    // or whose values do not match their checksums, is moved aside under a
    // dated name, and the copy kept at the last clean exit takes its place
    // (else the store starts empty); one warning says which. A file that is
    // missing or empty while that copy or its log is there is treated alike.
    // A file that exists but cannot be opened now (read-only folder, held by
    // another program) is read from a copy, and its changes wait in memory.
    // Throws std::runtime_error with a clear message when `dir` cannot be
    // created, SaveStoreInUse when another copy of the game holds the folder,
    // and SaveStoreUnreadable when saves exist that cannot be read at all.
    //
    // A write that cannot be made durable (read-only directory, full disk)
    // stays in memory, logs one error and is retried with every later write
    // and once more when the store closes; what still cannot be saved then
    // is logged as an error naming how many changes are lost.
    SaveStore(std::filesystem::path dir, Log& log);
    SaveStore(std::filesystem::path dir, Log& log, Options options);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    bool Exists(std::string_view key) const;
    // The type a key was stored with; none when absent. For readers that
    // must treat a key of another type as missing, and for tools.
    std::optional<StoredType> TypeOf(std::string_view key) const;
    // A key stored with another type, or absent, reads as that type's zero
    // value (0, 0.0f, false, "") and logs a warning once per key.
    std::int32_t ReadInt(std::string_view key) const;
    float ReadFloat(std::string_view key) const;
    bool ReadBool(std::string_view key) const;
    std::string ReadText(std::string_view key) const;

    void WriteInt(std::string_view key, std::int32_t value);
    void WriteFloat(std::string_view key, float value);
    void WriteBool(std::string_view key, bool value);
    void WriteText(std::string_view key, std::string_view value);

    // The game names its file "Saves" here; another plain name acts on that
    // file in the same directory. Absent keys and files are no-ops.
    void Erase(std::string_view key);
    void Erase(std::string_view key, std::string_view file);
    void EraseFile(std::string_view file);

    // The path of the store file (for messages and the README's "where saves live").
    const std::filesystem::path& file_path() const;

    // Called with every key asked for by Exists or TypeOf, for tools that
    // learn which keys the game reads (the tampered-save test). Empty: none.
    using KeyObserver = std::function<void(std::string_view key)>;
    void set_key_observer(KeyObserver observer);

    // True while some writes are kept in memory only because the file cannot
    // be written; they are retried with the next write.
    bool has_unsaved_changes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The per-user data directory for saves: $XDG_DATA_HOME/korvalin, else
// $HOME/.local/share/korvalin; nothing when neither is an absolute path (the
// caller says so rather than guessing a folder).
std::optional<std::filesystem::path> default_save_dir();

}  // namespace korvalin
