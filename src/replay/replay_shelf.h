#pragma once
// The replays kept beside the save: the folder "Replays" in the save folder,
// one file per level or match played, named by a running number and the
// level ("000042-level07.krr") or "match" ("000043-match.krr"), the last ten
// kept. A replay that cannot be written
// costs the game nothing: the first failure is logged, the play goes on.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/log.h"
#include "replay/replay.h"

namespace korvalin::replay {

inline constexpr std::size_t kReplaysKept = 10;

// The folder of the kept replays for a save folder.
std::filesystem::path replays_folder(const std::filesystem::path& save_dir);

class ReplayShelf {
public:
    ReplayShelf(std::filesystem::path folder, Log& log) : folder_(std::move(folder)), log_(log) {}

    // Writes `replay` as the newest and removes the oldest beyond ten. The
    // file written, or nothing when it could not be.
    std::optional<std::filesystem::path> keep(const Replay& replay);
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    Log& log_;
    bool failure_logged_ = false;
    void failed(const std::string& what);
};

// The kept replays in `folder`, oldest first (by their running number);
// files of other names are not the shelf's and are left alone.
std::vector<std::filesystem::path> kept_replays(const std::filesystem::path& folder);

}  // namespace korvalin::replay
