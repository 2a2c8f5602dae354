#pragma once
// The inputs a recording keeps: each one the router is handed, with the
// frames run before it, and the world camera the pointer events were read
// with whenever it changed.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sdl/input_router.h"
#include "replay/replay.h"

namespace korvalin::replay {

class InputLog {
public:
    void heard(const RoutedInput& input, std::uint32_t frame);
    // Drops what came after the last frame: it has nothing left to act on.
    std::vector<TimedInput> take(std::uint64_t frames);

private:
    std::vector<TimedInput> inputs_;
    std::optional<WorldView> last_view_;
};

}  // namespace korvalin::replay
