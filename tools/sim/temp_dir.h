#pragma once
// A fresh folder under the system's temporary directory, removed with its
// contents when the object goes.
#include <filesystem>
#include <string_view>

namespace korvalin::sim {

class TempDir {
public:
    // Throws std::runtime_error when the folder cannot be made.
    explicit TempDir(std::string_view prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace korvalin::sim
