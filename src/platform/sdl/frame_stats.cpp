/*
 * Logs frame times as numbered text lines and ends the log with the process's peak memory. A null
 * out_ turns record() and finish() into no-ops, which is how an empty path disables the log.
 */
#include "platform/sdl/frame_stats.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace korvalin::sdl {

namespace {

// The peak resident memory of this process so far, from the kernel's count.
double peak_resident_megabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The kernel counts in kB and stod stops at the unit, so "VmHWM: 20480 kB" gives 20.0.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

}  // namespace

FrameStats::FrameStats(const std::filesystem::path& file) : file_(file) {
    if (file.empty()) return;
    out_ = std::fopen(file.c_str(), "w");
    if (!out_)
        throw std::runtime_error("cannot create the frame statistics file " + file.string() + ": " +
                                 std::strerror(errno));
    std::fputs("frame milliseconds\n", out_);
}

FrameStats::~FrameStats() {
    if (out_) std::fclose(out_);
}

void FrameStats::record(double seconds) {
    if (out_) std::fprintf(out_, "%llu %.3f\n", ++frames_, seconds * 1000.0);
}

bool FrameStats::finish(std::string& error) {
    if (!out_) return true;
    std::fprintf(out_, "# peak_rss_mb %.1f\n", peak_resident_megabytes());
    // The stream's error flag is sticky, so this one check also covers earlier record() calls; it
    // has to precede fclose().
    const bool written = std::ferror(out_) == 0;
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    if (written && closed) return true;
    error = "cannot write the frame statistics file " + file_.string();
    return false;
}

}  // namespace korvalin::sdl
