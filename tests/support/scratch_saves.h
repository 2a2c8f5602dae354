#pragma once
// Helpers the game's test fixtures share: a fresh save folder per fixture,
// removed afterwards, and names for parameterised cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace korvalin::test {

class ScratchSaves {
public:
    explicit ScratchSaves(const std::string& prefix = "korvalin-test") {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchSaves() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchSaves(const ScratchSaves&) = delete;
    ScratchSaves& operator=(const ScratchSaves&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Names a parameterised case after its `name` member.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

}  // namespace korvalin::test
