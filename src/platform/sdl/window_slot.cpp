/*
 * Finds this window's number among the open copies by locking the first free file of a numbered
 * series. The constructor tries each file in turn and keeps the winning descriptor open, since the
 * lock lasts only as long as that. The destructor closes it, freeing the number; the files
 * themselves stay.
 */
#include "platform/sdl/window_slot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace korvalin::sdl {

std::filesystem::path WindowSlot::folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec);
}

WindowSlot::WindowSlot() {
    const std::filesystem::path dir = folder();
    if (dir.empty()) return;
    for (int i = 0; i < kSlots; ++i) {
        const std::string file = (dir / ("korvalin-window-" + std::to_string(i) + ".lock")).string();
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;  // no lock files here: every window opens in the middle
        // Non-blocking, so a slot held by another copy fails at once and the search moves on.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            index_ = i;
            return;
        }
        ::close(fd);
    }
}

WindowSlot::~WindowSlot() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace korvalin::sdl
