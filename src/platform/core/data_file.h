#pragma once
// Reading a data or settings file whole, within bounds: only a regular file
// is read, and only up to a size limit. A FIFO put in a file's place would
// block the reader until someone writes to it, and a device like /dev/zero
// never ends; either would hang the game at start or in its frame loop.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace korvalin {

// Larger than any file of the game's data (the largest template is about
// 240 KB) and small enough to read in a moment.
inline constexpr std::size_t kMaxDataFileBytes = 16u << 20;

// Thrown with a short reason ("it is not a regular file", "it is larger
// than ... bytes", or the system's message); the caller names the file.
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of `file`. Opening never blocks: a FIFO is refused, not waited on.
std::string read_data_file(const std::filesystem::path& file, std::size_t max_bytes = kMaxDataFileBytes);

// True when `file` is something other than a regular file (after following
// symbolic links); false for a regular file, nothing there, or a file whose
// kind cannot be told now.
bool exists_but_not_regular(const std::filesystem::path& file);

}  // namespace korvalin
