/*
 * Sits between SQLite and the default VFS. Opening a file fills a File record that points at this
 * object's method table and at the real file behind it, and later calls find both through that
 * record. Writes, truncations and syncs first ask whether they must fail; the first two then save
 * the bytes they are about to replace, and a successful sync drops what was saved. The switches,
 * counters and saved bytes live in the FaultyVfs object, so they are shared by the files opened
 * through it.
 */
#include "store/faulty_vfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace korvalin::store_test {

// Our file record; the default VFS's own file record follows it in memory.
struct FaultyVfs::File {
    // Must stay the first member: SQLite holds a pointer to this base, and of() casts it back to
    // the whole record.
    sqlite3_file base;
    FaultyVfs* owner;
    sqlite3_file* real;
    // Allocated in open() and freed in xClose. It is a raw pointer because SQLite supplies the
    // record as plain memory and runs no constructor or destructor on it.
    std::string* path;  // null for SQLite's nameless temporary files

    static File& of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
    static sqlite3_file* real_of(sqlite3_file* file) { return of(file).real; }
    static const sqlite3_io_methods& real_methods(sqlite3_file* file) { return *of(file).real->pMethods; }

    // True (and counted) when writes are to fail now.
    static bool failing(sqlite3_file* file) {
        FaultyVfs& owner = *of(file).owner;
        // Asked first, so a call uses up the power-cut countdown even while fail_writes_ is set.
        // dark() counts its own failures, and returning here keeps a call from being counted
        // twice.
        if (owner.dark()) return true;
        if (!owner.fail_writes_) return false;
        ++owner.failed_calls_;
        return true;
    }
    static void before_change(sqlite3_file* file, std::int64_t offset, int amount) {
        File& f = of(file);
        // Nameless files are left out because lose_unsynced_writes() finds its files again by
        // path.
        if (f.owner->keep_unsynced_ && f.path != nullptr)
            f.owner->remember_before_change(*f.path, f.real, offset, amount);
    }
};

FaultyVfs::FaultyVfs(std::string name) : name_(std::move(name)), base_(sqlite3_vfs_find(nullptr)) {
    if (base_ == nullptr) throw std::runtime_error("no default SQLite VFS");

    // Version 3 tells SQLite that the shared-memory and the fetch methods below are filled in.
    methods_.iVersion = 3;
    // The lambdas capture nothing, so they convert to the plain function pointers SQLite wants;
    // their state comes from the file argument.
    methods_.xClose = [](sqlite3_file* file) {
        const int code = File::real_methods(file).xClose(File::real_of(file));
        delete File::of(file).path;
        file->pMethods = nullptr;
        return code;
    };
    methods_.xRead = [](sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
        return File::real_methods(file).xRead(File::real_of(file), out, amount, offset);
    };
    methods_.xWrite = [](sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        // Failing before anything is saved or passed on leaves the file and the saved bytes as
        // they were.
        if (File::failing(file)) return SQLITE_FULL;
        File::before_change(file, offset, amount);
        return File::real_methods(file).xWrite(File::real_of(file), data, amount, offset);
    };
    methods_.xTruncate = [](sqlite3_file* file, sqlite3_int64 size) {
        if (File::failing(file)) return SQLITE_IOERR_TRUNCATE;
        // The real size gives the length of the tail to save. Cutting 8192 bytes to 4096 saves
        // 4096 bytes from offset 4096; growing saves none but still notes the file's old length.
        sqlite3_int64 current = 0;
        File::real_methods(file).xFileSize(File::real_of(file), &current);
        // What a shrinking cuts off comes back if the truncation is lost.
        File::before_change(file, size, current > size ? static_cast<int>(current - size) : 0);
        return File::real_methods(file).xTruncate(File::real_of(file), size);
    };
    methods_.xSync = [](sqlite3_file* file, int flags) {
        if (File::failing(file)) return SQLITE_IOERR_FSYNC;
        const int code = File::real_methods(file).xSync(File::real_of(file), flags);
        // A sync that the real file refuses is not counted and keeps the saved bytes, since the
        // data may not have reached the device.
        if (code == SQLITE_OK) {
            File& f = File::of(file);
            ++f.owner->syncs_;
            if (f.path != nullptr) f.owner->unsynced_.erase(*f.path);
        }
        return code;
    };
    methods_.xFileSize = [](sqlite3_file* file, sqlite3_int64* size) {
        return File::real_methods(file).xFileSize(File::real_of(file), size);
    };
    methods_.xLock = [](sqlite3_file* file, int level) {
        return File::real_methods(file).xLock(File::real_of(file), level);
    };
    methods_.xUnlock = [](sqlite3_file* file, int level) {
        return File::real_methods(file).xUnlock(File::real_of(file), level);
    };
    methods_.xCheckReservedLock = [](sqlite3_file* file, int* result) {
        return File::real_methods(file).xCheckReservedLock(File::real_of(file), result);
    };
    methods_.xFileControl = [](sqlite3_file* file, int op, void* arg) {
        return File::real_methods(file).xFileControl(File::real_of(file), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* file) { return File::real_methods(file).xSectorSize(File::real_of(file)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* file) {
        return File::real_methods(file).xDeviceCharacteristics(File::real_of(file));
    };
    // Shared-memory and fetch calls pass straight through and do not touch the failure switches or
    // the countdown.
    methods_.xShmMap = [](sqlite3_file* file, int region, int size, int extend, void volatile** out) {
        return File::real_methods(file).xShmMap(File::real_of(file), region, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* file, int offset, int count, int flags) {
        return File::real_methods(file).xShmLock(File::real_of(file), offset, count, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* file) { File::real_methods(file).xShmBarrier(File::real_of(file)); };
    methods_.xShmUnmap = [](sqlite3_file* file, int remove) {
        return File::real_methods(file).xShmUnmap(File::real_of(file), remove);
    };
    methods_.xFetch = [](sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
        return File::real_methods(file).xFetch(File::real_of(file), offset, amount, out);
    };
    methods_.xUnfetch = [](sqlite3_file* file, sqlite3_int64 offset, void* page) {
        return File::real_methods(file).xUnfetch(File::real_of(file), offset, page);
    };

    // Version 2 is what makes SQLite look at xCurrentTimeInt64.
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes per file, enough for our record and the default VFS's
    // record right behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.mxPathname = base_->mxPathname;
    // SQLite keeps this pointer, so name_ must not change while the VFS is registered.
    vfs_.zName = name_.c_str();
    // The static callbacks get back to this object through of(), which reads this field.
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultyVfs::open;
    vfs_.xDelete = &FaultyVfs::remove;
    vfs_.xAccess = &FaultyVfs::access;
    vfs_.xFullPathname = &FaultyVfs::full_pathname;
    vfs_.xRandomness = &FaultyVfs::randomness;
    vfs_.xSleep = &FaultyVfs::sleep;
    vfs_.xCurrentTime = &FaultyVfs::current_time;
    vfs_.xGetLastError = &FaultyVfs::last_error;
    vfs_.xCurrentTimeInt64 = &FaultyVfs::current_time_int64;
    if (sqlite3_vfs_register(&vfs_, 0) != SQLITE_OK) throw std::runtime_error("cannot register the test VFS");
}

// Files opened through this VFS must be closed by now, because their method table is a member of
// this object.
FaultyVfs::~FaultyVfs() { sqlite3_vfs_unregister(&vfs_); }

int FaultyVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    FaultyVfs& self = of(vfs);
    File& wrapped = File::of(file);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the
    // record is complete.
    wrapped.base.pMethods = nullptr;
    if (self.fail_opens_) {
        ++self.failed_calls_;
        return SQLITE_CANTOPEN;
    }
    wrapped.owner = &self;
    wrapped.path = nullptr;
    wrapped.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
    wrapped.real->pMethods = nullptr;
    const int code = self.base_->xOpen(self.base_, name, wrapped.real, flags, out_flags);
    if (code != SQLITE_OK) {
        // The default VFS may set its methods even when it fails. SQLite sees just our null
        // pointer, so the real file has to be closed here.
        if (wrapped.real->pMethods != nullptr) wrapped.real->pMethods->xClose(wrapped.real);
        return code;
    }
    wrapped.base.pMethods = &self.methods_;
    if (name != nullptr) wrapped.path = new std::string(name);
    return SQLITE_OK;
}

bool FaultyVfs::dark() {
    if (calls_until_cut_ < 0) return false;
    // After cut_power_after(2) two calls pass, taking the count from 2 to 0, and the third fails.
    // The count then stays at 0, so later calls fail too until restore_power() or a new cut is
    // set.
    if (calls_until_cut_ == 0) {
        ++failed_calls_;
        return true;
    }
    --calls_until_cut_;
    return false;
}

void FaultyVfs::remember_before_change(const std::string& path, sqlite3_file* real, std::int64_t offset, int amount) {
    // Inserts just for the first change recorded since the file's last sync; later changes keep
    // the length noted then.
    auto [entry, fresh] = unsynced_.try_emplace(path);
    if (fresh) {
        sqlite3_int64 size = 0;
        real->pMethods->xFileSize(real, &size);
        entry->second.synced_size = size;
    }
    // A write of 50 bytes at offset 80 of a 100-byte file finds 20 old bytes and leaves 30 zeros.
    // Those zeros vanish when the file is cut back to its old length.
    std::string before(static_cast<std::size_t>(amount), '\0');
    if (amount > 0) real->pMethods->xRead(real, before.data(), amount, offset);  // short reads come back zeroed
    entry->second.replaced.emplace_back(offset, std::move(before));
}

void FaultyVfs::lose_unsynced_writes() {
    for (const auto& [path, unsynced] : unsynced_) {
        // Opened without O_CREAT, so a file deleted since its last change is skipped, not created
        // anew.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        // Newest first: if A became B and then C, the saved bytes are A and B, and putting back B
        // and then A ends at A. The other order would end at B.
        for (auto change = unsynced.replaced.rbegin(); change != unsynced.replaced.rend(); ++change) {
            if (!change->second.empty() &&
                ::pwrite(fd, change->second.data(), change->second.size(), change->first) < 0)
                throw std::runtime_error("cannot undo a write to " + path);
        }
        // Comes after the bytes are back, so it also removes what the file had grown by.
        if (::ftruncate(fd, unsynced.synced_size) != 0) throw std::runtime_error("cannot cut " + path + " back");
        ::close(fd);
    }
    unsynced_.clear();
}

// Here and below the default VFS gets its own pointer, not ours, because it reads its own fields
// through it. Deletions take effect at once and are not undone by lose_unsynced_writes().
int FaultyVfs::remove(sqlite3_vfs* vfs, const char* name, int sync_dir) {
    return of(vfs).base_->xDelete(of(vfs).base_, name, sync_dir);
}
int FaultyVfs::access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return of(vfs).base_->xAccess(of(vfs).base_, name, flags, result);
}
int FaultyVfs::full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return of(vfs).base_->xFullPathname(of(vfs).base_, name, size, out);
}
int FaultyVfs::randomness(sqlite3_vfs* vfs, int size, char* out) {
    return of(vfs).base_->xRandomness(of(vfs).base_, size, out);
}
int FaultyVfs::sleep(sqlite3_vfs* vfs, int microseconds) { return of(vfs).base_->xSleep(of(vfs).base_, microseconds); }
int FaultyVfs::current_time(sqlite3_vfs* vfs, double* now) { return of(vfs).base_->xCurrentTime(of(vfs).base_, now); }
int FaultyVfs::last_error(sqlite3_vfs* vfs, int size, char* out) {
    return of(vfs).base_->xGetLastError(of(vfs).base_, size, out);
}
int FaultyVfs::current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return of(vfs).base_->xCurrentTimeInt64(of(vfs).base_, now);
}

}  // namespace korvalin::store_test
