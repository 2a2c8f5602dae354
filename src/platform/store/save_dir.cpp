#include <cstdlib>
#include <string>

#include "platform/store/save_store.h"

namespace korvalin {

namespace {

// An environment variable that is set to an absolute path; relative values
// are ignored, as the XDG base directory rules ask.
const char* absolute_env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::optional<std::filesystem::path> default_save_dir() {
    if (const char* data_home = absolute_env("XDG_DATA_HOME")) return std::filesystem::path(data_home) / "korvalin";
    if (const char* home = absolute_env("HOME")) return std::filesystem::path(home) / ".local" / "share" / "korvalin";
    return std::nullopt;
}

}  // namespace korvalin
