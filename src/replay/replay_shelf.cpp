/*
 * Stores recordings as numbered files in one folder and finds them again in order. The numbering
 * lives in the file names alone: kept_replays reads the folder afresh, keep takes the last entry
 * to choose the next number, writes the file and then trims the list from its front. A folder that
 * cannot be made or a file that cannot be written ends in failed and an empty result, not in an
 * exception.
 */
#include "replay/replay_shelf.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

#include "replay/replay_file.h"

namespace korvalin::replay {

namespace {

// The running number of a shelf file's name ("000042-level07.krr", "000043-match.krr"), or nothing.
std::optional<std::uint64_t> running_number(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    constexpr std::size_t kDigits = 6;
    // The length is tested before name[kDigits] is read, so a short name such as "a.krr" is
    // refused without reading past its end.
    if (file.extension() != ".krr" || name.size() < kDigits + 1 || name[kDigits] != '-') return std::nullopt;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < kDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    return n;
}

}  // namespace

std::filesystem::path replays_folder(const std::filesystem::path& save_dir) { return save_dir / "Replays"; }

std::vector<std::filesystem::path> kept_replays(const std::filesystem::path& folder) {
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> found;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the list holds what was found so far, perhaps nothing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (const auto n = running_number(it->path())) found.emplace_back(*n, it->path());
    }
    // Pairs compare by number first and by path second, so two files with the same number still
    // have a fixed order.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> out;
    for (auto& [n, path] : found) out.push_back(std::move(path));
    return out;
}

void ReplayShelf::failed(const std::string& what) {
    // The flag silences only the log, once per shelf; keep still tries to write each later replay.
    if (failure_logged_) return;
    failure_logged_ = true;
    log_.warning(fmt::format("{}; replays of the levels and matches played are not kept", what));
}

std::optional<std::filesystem::path> ReplayShelf::keep(const Replay& replay) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        failed(fmt::format("cannot make the replay folder {}: {}", folder_.string(), ec.message()));
        return std::nullopt;
    }
    std::vector<std::filesystem::path> kept = kept_replays(folder_);
    // With 000042 as the highest number the next is 43. Trimming takes the lowest numbers, so the
    // count goes on from the newest file.
    const std::uint64_t next = kept.empty() ? 1 : running_number(kept.back()).value_or(0) + 1;
    const std::string what = replay.kind == ReplayKind::Match ? std::string("match")
                                                              : fmt::format("level{:02}", replay.level);
    const std::filesystem::path file = folder_ / fmt::format("{:06}-{}.krr", next, what);
    try {
        write_replay_file(file, replay);
    } catch (const std::exception& e) {  // ReplayError, or no memory for the bytes
        failed(e.what());
        return std::nullopt;
    }
    kept.push_back(file);
    while (kept.size() > kReplaysKept) {
        // An error here is ignored. The entry leaves the list either way, so the loop ends, and a
        // file that stayed is listed again at the next keep.
        std::filesystem::remove(kept.front(), ec);
        kept.erase(kept.begin());
    }
    return file;
}

}  // namespace korvalin::replay
