#include "platform/core/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace korvalin {

namespace {

std::string system_message() { return std::generic_category().message(errno); }

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string read_data_file(const std::filesystem::path& file, std::size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a
    // writer; it changes nothing for a regular file.
    const Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (in.fd < 0) throw DataFileError(system_message());
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) throw DataFileError(system_message());
    if (!S_ISREG(info.st_mode)) throw DataFileError("it is not a regular file");
    const std::string too_large = "it is larger than " + std::to_string(max_bytes) + " bytes";
    if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > max_bytes) throw DataFileError(too_large);

    // Read to the end, which may come later than the size said if the file
    // grows meanwhile, but never past the limit.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > max_bytes) throw DataFileError(too_large);
            bytes.resize(bytes.size() + 4096);
        }
        const ssize_t got = ::read(in.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw DataFileError(system_message());
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > max_bytes) throw DataFileError(too_large);
    bytes.resize(filled);
    return bytes;
}

bool exists_but_not_regular(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return false;  // nothing there, or nothing to tell
    return !S_ISREG(info.st_mode);
}

}  // namespace korvalin
