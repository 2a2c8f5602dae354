#pragma once
// The one owner of time: scaled game time and unscaled real time, advanced once per frame.
#include <cstdint>

namespace korvalin {

struct GameTime {
    double game = 0;          // seconds of game time since the engine started
    double real = 0;          // seconds of real (unscaled) time
    float delta = 0;          // this frame's game-time step
    float real_delta = 0;     // this frame's real-time step
    float scale = 1;          // the global time scale; 0 stops game time
    std::uint64_t frame = 0;  // frames run so far

    void advance(float real_step) {
        real_delta = real_step;
        delta = real_step * scale;
        real += real_step;
        game += static_cast<double>(delta);
        ++frame;
    }
};

// Comparisons of due times allow for the rounding of summed frame steps, so a
// 0.5 s wait at 1/60 s frames ends on the 30th frame, not the 31st.
constexpr double kTimeEpsilon = 1e-7;

}  // namespace korvalin
