#pragma once
// Records the time each frame of the window took, for the frame-time
// benchmark and for anyone who wants to see a stutter. The file is text: a
// header line, then one line per frame with its number and its time in
// milliseconds, then "# peak_rss_mb" and the process's peak resident memory.
#include <cstdio>
#include <filesystem>
#include <string>

namespace korvalin::sdl {

class FrameStats {
public:
    // Nothing is recorded when `file` is empty. Throws std::runtime_error
    // when the file cannot be created.
    explicit FrameStats(const std::filesystem::path& file);
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    void record(double seconds);
    // Writes the closing line and closes the file; false with `error` set when
    // any write failed.
    bool finish(std::string& error);

private:
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    unsigned long long frames_ = 0;
};

}  // namespace korvalin::sdl
