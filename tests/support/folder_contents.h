#pragma once
// What a folder holds, for tests that check a run left a save untouched.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace korvalin::test {

// Every file in a folder with its size and time of last change.
inline std::set<std::pair<std::string, std::uintmax_t>> folder_listing(const std::filesystem::path& folder) {
    std::set<std::pair<std::string, std::uintmax_t>> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out.emplace(entry.path().string(),
                        entry.file_size() ^
                            static_cast<std::uintmax_t>(entry.last_write_time().time_since_epoch().count()));
    return out;
}

// Every file of a save folder (not the replays beside it), byte for byte.
inline std::map<std::string, std::string> save_files(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[entry.path().filename().string()] = bytes.str();
    }
    return out;
}

}  // namespace korvalin::test
