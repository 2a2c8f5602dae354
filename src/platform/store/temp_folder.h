#pragma once
// A fresh, empty folder of its own under the system's temporary directory
// (or a given parent), made with mkdtemp so that programs running at once
// never share one, and removed with everything in it when the object goes,
// even if its rights were taken away meanwhile. The scenario runner's save
// folders, the tests' and the fuzz targets' scratch space, and that of the
// store, battle and level-load benchmarks.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvalin {

class TempFolder {
public:
    // Throws std::system_error when the temporary directory is not found
    // (TMPDIR) or the folder cannot be made.
    explicit TempFolder(const std::string& prefix = "korvalin", const std::filesystem::path& parent = {}) {
        std::filesystem::path base = parent;
        if (base.empty()) {
            std::error_code ec;
            base = std::filesystem::temp_directory_path(ec);
            if (ec) throw std::system_error(ec, "cannot find the temporary folder for the save file (TMPDIR)");
        }
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        // Nothing to do about a failure on the way out.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace korvalin
