#pragma once
// SDL's video, font and image libraries, started for the life of this object.
// Starting fails without a display; the message says why.
#include <optional>
#include <string>

namespace korvalin::sdl {

class SdlVideo {
public:
    // Nothing, with `error` set, when there is no display to open a window on.
    static std::optional<SdlVideo> start(std::string& error);
    SdlVideo(SdlVideo&& other) noexcept : owns_(other.owns_) { other.owns_ = false; }
    SdlVideo& operator=(SdlVideo&&) = delete;
    SdlVideo(const SdlVideo&) = delete;
    ~SdlVideo();

private:
    SdlVideo() = default;
    bool owns_ = true;
};

}  // namespace korvalin::sdl
