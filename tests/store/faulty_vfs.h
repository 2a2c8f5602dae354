#pragma once
// An SQLite VFS that hands everything to the default one and fails on demand:
// writes, truncations and syncs fail as on a full disk, opens fail as in a
// directory without rights. It works the same when the tests run as root,
// where taking away file rights stops nothing. It also counts syncs, which
// shows that a write reached the device before it returned.
//
// For power loss it can keep, per file, what each write since the file's
// last sync replaced: lose_unsynced_writes() then puts those bytes back and
// the old length, as a device that loses its cache would. cut_power_after()
// makes every write, truncation and sync fail from a given call on, as if
// the machine had gone dark in the middle of whatever it was doing.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvalin::store_test {

class FaultyVfs {
public:
    // Registers the VFS under `name` (not as the default) for this object's lifetime.
    explicit FaultyVfs(std::string name);
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    const std::string& name() const { return name_; }
    void fail_writes(bool on) { fail_writes_ = on; }
    void fail_opens(bool on) { fail_opens_ = on; }
    int syncs() const { return syncs_; }
    int failed_calls() const { return failed_calls_; }

    void keep_unsynced_writes(bool on) { keep_unsynced_ = on; }
    // After `calls` more writes, truncations or syncs, all of them fail.
    void cut_power_after(int calls) { calls_until_cut_ = calls; }
    bool power_cut() const { return calls_until_cut_ == 0; }
    void restore_power() { calls_until_cut_ = -1; }
    // Undoes every write not followed by a sync of its file (the files must be closed).
    void lose_unsynced_writes();

private:
    struct File;

    static FaultyVfs& of(sqlite3_vfs* vfs) { return *static_cast<FaultyVfs*>(vfs->pAppData); }
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags);
    static int remove(sqlite3_vfs* vfs, const char* name, int sync_dir);
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* result);
    static int full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out);
    static int randomness(sqlite3_vfs* vfs, int size, char* out);
    static int sleep(sqlite3_vfs* vfs, int microseconds);
    static int current_time(sqlite3_vfs* vfs, double* now);
    static int last_error(sqlite3_vfs* vfs, int size, char* out);
    static int current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* now);

    std::string name_;
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    // What the writes since a file's last sync replaced, oldest first.
    struct Unsynced {
        std::int64_t synced_size = 0;
        std::vector<std::pair<std::int64_t, std::string>> replaced;
    };
    void remember_before_change(const std::string& path, sqlite3_file* real, std::int64_t offset, int amount);
    // True when the device is (now) dark; counts the call otherwise.
    bool dark();

    bool keep_unsynced_ = false;
    int calls_until_cut_ = -1;  // -1: no cut planned
    std::map<std::string, Unsynced> unsynced_;
    bool fail_writes_ = false;
    bool fail_opens_ = false;
    int syncs_ = 0;
    int failed_calls_ = 0;
};

}  // namespace korvalin::store_test
