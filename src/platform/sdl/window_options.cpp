// The window's options: read by the program, which links no SDL itself.
#include <charconv>

#include "platform/sdl/window_loop.h"

namespace korvalin::sdl {

bool parse_window_size(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto a = std::from_chars(begin, begin + x, w);
    auto b = std::from_chars(begin + x + 1, end, h);
    if (a.ec != std::errc{} || a.ptr != begin + x || b.ec != std::errc{} || b.ptr != end) return false;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace korvalin::sdl
