/*
 * Logs routed inputs by frame, storing the camera only when it changes, as a View entry just ahead
 * of the pointer event that needs it.
 */
#include "replay/input_log.h"

namespace korvalin::replay {

void InputLog::heard(const RoutedInput& input, std::uint32_t frame) {
    using Kind = RoutedInput::Kind;
    const bool pointer = input.kind == Kind::Down || input.kind == Kind::Move || input.kind == Kind::Up ||
                         input.kind == Kind::Wheel;
    if (pointer && (!last_view_ || last_view_->centre.x != input.view.centre.x ||
                    last_view_->centre.y != input.view.centre.y || last_view_->half_height != input.view.half_height)) {
        RoutedInput view;
        view.kind = Kind::View;
        view.view = input.view;
        inputs_.push_back({frame, view});
        last_view_ = input.view;
    }
    RoutedInput kept = input;
    kept.view = {};
    inputs_.push_back({frame, std::move(kept)});
}

std::vector<TimedInput> InputLog::take(std::uint64_t frames) {
    // Frames count from 0: after 10 frames, an input stamped 9 stays and one stamped 10 goes.
    std::erase_if(inputs_, [frames](const TimedInput& t) { return t.frame >= frames; });
    // This empties the log but leaves last_view_ set, so a new recording needs a fresh InputLog.
    return std::move(inputs_);
}

}  // namespace korvalin::replay
