#pragma once
// The store's files on disk: the SQLite file and its companions ("-wal",
// "-shm"), moving a damaged file aside, removing a file, and making such
// directory changes durable.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvalin {

inline constexpr std::string_view kStoreExtension = ".sqlite";
// SQLite's write-ahead log beside the file: "<file>-wal".
inline constexpr std::string_view kLogSuffix = "-wal";
// The commit mark beside the file (see CommitMark): "<file>-generation".
inline constexpr std::string_view kMarkSuffix = "-generation";

// `file` with `suffix` appended to its name.
std::filesystem::path companion_path(const std::filesystem::path& file, std::string_view suffix);

// The text for a failure with the system's error `code`. A full disk, a
// full quota and a file size limit (ulimit -f) read alike, since the player
// does the same about each: make room.
std::string file_error_text(int code);
inline constexpr std::string_view kNoRoom = "no room on the disk: it is full or a file size limit was reached";

// dir / (name + ".sqlite"). The name is a plain file name without directories.
std::filesystem::path store_file_path(const std::filesystem::path& dir, std::string_view name);

// True for a name the store accepts as a file name: not empty, no path
// separator, not "." or "..".
bool is_plain_file_name(std::string_view name);

// Creates `dir` and its parents. Throws std::runtime_error naming the
// directory and the reason when it cannot be created or is not a directory.
void ensure_directory(const std::filesystem::path& dir);

// The local time as "YYYYMMDD-HHMMSS", for dated file names.
std::string local_time_stamp();

// Renames `file` to "<file>.broken-<stamp>" ("-2", "-3" ... appended if that
// name is taken), its companions with it as "<new name>-wal" and so on, so
// nothing is overwritten. A missing main file is fine: its companions are
// moved all the same. Returns the new path of the main file (where it would
// be when it was missing), or nothing with `error` set.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file, std::string_view stamp,
                                                std::string& error);

// Removes `file` and its companions. An absent file is fine. Returns false
// with `error` set when a file exists and cannot be removed.
bool remove_store_file(const std::filesystem::path& file, std::string& error);

// Where the copy of the store made at the last clean exit lives: "<file>.last-good".
std::filesystem::path last_good_path(const std::filesystem::path& file);

// Copies `from` over `to` so that a crash leaves either the old or the whole
// new `to`: written to "<to>.tmp", synced, renamed, the directory synced.
// `accept` checks the synced copy before it replaces `to` (empty = accept):
// it returns nothing, or why the copy is refused.
using CopyCheck = std::function<std::optional<std::string>(const std::filesystem::path& copy)>;
bool copy_file_durably(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error,
                       const CopyCheck& accept = {});

// True when both are regular files that hold the same bytes; false when they
// differ or either cannot be read.
bool same_file_content(const std::filesystem::path& a, const std::filesystem::path& b);

// fsync of a directory, so a created, renamed or removed entry survives a crash.
void sync_directory(const std::filesystem::path& dir);

// An exclusive lock on the save directory, held for the object's lifetime:
// one copy of the game per save folder. Taken before the store file is
// touched, so of two copies started together exactly one gets the folder;
// without it both could reach the file's own lock half way and refuse.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Another holder has the folder. (A folder that cannot be locked at all,
    // as on some network file systems, is not busy: the file's own lock
    // still keeps a second copy off.)
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace korvalin
