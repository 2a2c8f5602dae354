/*
 * Moves aside, deletes, compares and copies the database file together with the files kept beside
 * it. The neighbouring names come from companion_path, and both moving aside and deleting walk one
 * list of suffixes, so the order of that list is also the order in which companions leave the
 * disk. On success, moving, deleting and copying end with sync_directory, which reports nothing
 * back. Their failures are returned with a text in `error`, whereas ensure_directory throws. The
 * state kept between calls is the directory descriptor inside FolderLock.
 */
#include "platform/store/store_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace korvalin {

namespace fs = std::filesystem;

namespace {

// The SQLite companions travel with the main file: a write-ahead log left
// beside a new, non-empty file of the same name would be replayed into it.
// The commit mark goes first: stopped half way, no mark is ever left beside
// a file without the log it counts.
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {kMarkSuffix, kLogSuffix, "-shm"};

fs::path with_suffix(const fs::path& file, std::string_view suffix) { return companion_path(file, suffix); }

// Looks at the name itself, so a symbolic link whose target is gone still counts as taken. A
// lookup that fails reads as absent.
bool exists_no_follow(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

// The system's own message stays in brackets, so the three causes that share one text can still be
// told apart.
std::string file_error_text(int code) {
    if (code == ENOSPC || code == EFBIG || code == EDQUOT)
        return std::string(kNoRoom) + " (" + std::generic_category().message(code) + ")";
    return std::generic_category().message(code);
}

// Uses += because / would start a new path component: "Saves.sqlite" with "-wal" becomes
// "Saves.sqlite-wal", a sibling and not a child.
fs::path companion_path(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

// The result has 15 characters, well within the buffer. It is not unique: two calls in one second,
// or a clock set back, give the same stamp, which is why move_aside looks for a free name.
std::string local_time_stamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    localtime_r(&now, &parts);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &parts);
    return std::string(text.data(), length);
}

// The name must have passed is_plain_file_name, since joining with an absolute name would discard
// `dir`. The extension is appended and not substituted, so "a.b" becomes "a.b.sqlite".
fs::path store_file_path(const fs::path& dir, std::string_view name) {
    std::string file_name(name);
    file_name += kStoreExtension;
    return dir / file_name;
}

// A NUL is refused as well, because the system calls take C strings and would end the name there.
bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

void ensure_directory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        throw std::runtime_error("cannot create the save directory '" + dir.string() + "': " + ec.message());
    }
    if (!fs::is_directory(dir, ec)) {
        throw std::runtime_error("the save directory '" + dir.string() + "' exists but is not a directory");
    }
}

std::optional<fs::path> move_aside(const fs::path& file, std::string_view stamp, std::string& error) {
    const std::string base = file.string() + ".broken-" + std::string(stamp);
    fs::path target = base;
    // The log's name is tested too, because an earlier call whose main file was missing may have
    // moved a log alone. A rename would silently replace it. With the base name taken, the next
    // tries end in "-2", then "-3".
    for (int attempt = 2; exists_no_follow(target) || exists_no_follow(with_suffix(target, "-wal")); ++attempt) {
        target = base + "-" + std::to_string(attempt);
    }

    // Companions first: stopped half way, no log of the damaged file is left
    // where the next fresh file would pick it up (or SQLite would delete it).
    // The commit mark counts the commits of this file only: it goes.
    for (const std::string_view suffix : kCompanionSuffixes) {
        const fs::path companion = with_suffix(file, suffix);
        if (!exists_no_follow(companion)) continue;
        if (suffix == kMarkSuffix) {
            std::error_code ec;
            fs::remove(companion, ec);
            if (ec) {
                error = "cannot remove '" + companion.string() + "': " + ec.message();
                return std::nullopt;
            }
            continue;
        }
        std::error_code ec;
        fs::rename(companion, with_suffix(target, suffix), ec);
        if (ec) {
            error = "cannot rename '" + companion.string() + "': " + ec.message();
            return std::nullopt;
        }
    }
    std::error_code ec;
    // With no main file `ec` stays clear, so the call still succeeds and returns the name chosen.
    if (exists_no_follow(file)) fs::rename(file, target, ec);
    if (ec) {
        error = "cannot rename '" + file.string() + "': " + ec.message();
        return std::nullopt;
    }
    sync_directory(file.parent_path());
    return target;
}

// The first failure ends the sequence, so the main file is still in place when something before it
// could not be removed. A repeated call passes over what is already gone.
bool remove_store_file(const fs::path& file, std::string& error) {
    const auto remove_one = [&error](const fs::path& path) {
        std::error_code ec;
        fs::remove(path, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            error = "cannot remove '" + path.string() + "': " + ec.message();
            return false;
        }
        return true;
    };
    // The copy kept to fall back on goes first: it must never bring back
    // what was removed. The log goes next and that is made durable before the
    // main file goes: a log that outlived its file would be replayed into the
    // next one.
    if (!remove_one(last_good_path(file))) return false;
    for (const std::string_view suffix : kCompanionSuffixes) {
        if (!remove_one(with_suffix(file, suffix))) return false;
    }
    sync_directory(file.parent_path());
    if (!remove_one(file)) return false;
    sync_directory(file.parent_path());
    return true;
}

fs::path last_good_path(const fs::path& file) { return with_suffix(file, ".last-good"); }

bool same_file_content(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (!fs::is_regular_file(a, ec) || !fs::is_regular_file(b, ec)) return false;
    const auto size = fs::file_size(a, ec);
    if (ec || fs::file_size(b, ec) != size || ec) return false;
    std::ifstream in_a(a, std::ios::binary), in_b(b, std::ios::binary);
    std::array<char, 65536> block_a{}, block_b{};
    // Two files of 70000 bytes compare 65536 bytes, then 4464, and that short read sets
    // end-of-file on both streams. A stream that fails to open or breaks off with a read error
    // ends the loop without end-of-file, which the final test turns into false.
    while (in_a && in_b) {
        in_a.read(block_a.data(), block_a.size());
        in_b.read(block_b.data(), block_b.size());
        if (in_a.gcount() != in_b.gcount() ||
            !std::equal(block_a.begin(), block_a.begin() + in_a.gcount(), block_b.begin()))
            return false;
    }
    return in_a.eof() && in_b.eof();
}

// Failures after the temporary file is opened run on to the common cleanup, which deletes it, and
// `to` is untouched until the rename. The temporary name is fixed per target, so two copies to the
// same `to` must not run at once.
bool copy_file_durably(const fs::path& from, const fs::path& to, std::string& error, const CopyCheck& accept) {
    const fs::path temp = with_suffix(to, ".tmp");
    // Without blocking: a FIFO in the copy's place is refused, not waited on.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        error = "cannot read '" + from.string() + "': " + file_error_text(errno);
        return false;
    }
    struct stat info {};
    // Checks the open descriptor and not the path, so the answer is about the very file that will
    // be read.
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot read '" + from.string() + "': it is not a regular file";
        ::close(in);
        return false;
    }
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        error = "cannot write '" + temp.string() + "': " + file_error_text(errno);
        ::close(in);
        return false;
    }
    std::array<char, 65536> buffer{};
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // A write may take less than asked: if 40000 of 65536 bytes are accepted, the next round
        // starts at offset 40000 with the remaining 25536.
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) ok = false;
            else done += put;
        }
        if (!ok) break;
    }
    // Must come before the rename, or a crash could leave the final name pointing at data that
    // never reached the disk.
    if (ok && ::fsync(out) != 0) ok = false;
    if (!ok) error = "cannot copy '" + from.string() + "' to '" + temp.string() + "': " + file_error_text(errno);
    ::close(in);
    // Closing can still report a delayed write error. An earlier failure keeps its own message.
    if (::close(out) != 0 && ok) {
        ok = false;
        error = "cannot write '" + temp.string() + "': " + file_error_text(errno);
    }
    if (ok && accept) {
        if (auto refused = accept(temp)) {
            ok = false;
            error = "the copy of '" + from.string() + "' does not check out: " + *refused;
        }
    }
    std::error_code ec;
    if (ok) {
        fs::rename(temp, to, ec);
        if (ec) {
            ok = false;
            error = "cannot rename '" + temp.string() + "': " + ec.message();
        }
    }
    if (!ok) fs::remove(temp, ec);
    sync_directory(to.parent_path());
    return ok;
}

// Ends in one of three states: descriptor held and folder locked, busy, or neither when the folder
// cannot be opened or locked. The lock belongs to this open descriptor, so a second FolderLock on
// the same folder in the same process is busy too. O_CLOEXEC keeps a program started from here
// from inheriting the descriptor and holding the lock on.
FolderLock::FolderLock(const fs::path& dir) {
    fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int locked = -1;
    do {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return;
    // Read before the close, which may overwrite errno.
    busy_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

void sync_directory(const fs::path& dir) {
    // A bare file name has an empty parent path, which means the current directory.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace korvalin
