#pragma once
// Where the store benchmarks put their files: $KORVALIN_BENCH_DIR, else the
// system's temporary directory. Durable-write figures only mean something on
// the device the game saves to, so the directory and its file system type are
// printed with the results.
#include <benchmark/benchmark.h>

#include <sys/vfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/store/temp_folder.h"

namespace korvalin::bench {

// A fresh directory that is removed again when the benchmark is done.
class BenchDir {
public:
    BenchDir() : folder_("korvalin-bench", chosen_parent()) {}

    const std::filesystem::path& path() const { return folder_.path(); }

    // The file system's name ("ext4", "tmpfs"), for the benchmark's label:
    // a durable write costs what the file system makes it cost.
    std::string filesystem_type() const {
        struct statfs info {};
        if (::statfs(path().c_str(), &info) != 0) return "file system unknown";
        struct Known {
            unsigned long magic;
            const char* name;
        };
        static constexpr Known kKnown[] = {{0xef53, "ext4"},    {0x01021994, "tmpfs"},     {0x9123683e, "btrfs"},
                                           {0x58465342, "xfs"}, {0x794c7630, "overlayfs"}, {0x2fc12fc1, "zfs"},
                                           {0x6969, "nfs"},     {0xf2f52010, "f2fs"}};
        const auto magic = static_cast<unsigned long>(info.f_type);
        for (const Known& k : kKnown)
            if (k.magic == magic) return k.name;
        char text[48];
        std::snprintf(text, sizeof text, "file system of type 0x%lx", magic);
        return text;
    }

private:
    TempFolder folder_;

    // $KORVALIN_BENCH_DIR, else the system's temporary directory.
    static std::filesystem::path chosen_parent() {
        const char* chosen = std::getenv("KORVALIN_BENCH_DIR");
        return chosen != nullptr && chosen[0] != '\0' ? std::filesystem::path(chosen) : std::filesystem::path();
    }
};

}  // namespace korvalin::bench
