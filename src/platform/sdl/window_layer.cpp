// The window layer's library: its entry, for the program that loads it.
#include "platform/sdl/window_layer.h"

#include "platform/notify/desktop/libnotify_presenter.h"
#include "platform/notify/notifier.h"

namespace korvalin::sdl {

namespace {

// Building the layer builds its video session, so the window system starts here, and a failure
// shows through available() and error() instead of an exception.
class SdlWindowLayer final : public WindowLayer {
public:
    bool available() const override { return video_.available(); }
    const std::string& error() const override { return video_.error(); }
    int run(Engine& engine, const WindowOptions& options) override {
        // The presenter is set before the loop blocks; an engine without a notifier simply runs
        // without one.
        if (auto* notifier = notify::notifier(engine.services()))
            notifier->set_presenter(notify::make_desktop_presenter(engine.assets().root() / "icons", engine.log()));
        return video_.run(engine, options);
    }

private:
    VideoSession video_;
};

}  // namespace

}  // namespace korvalin::sdl

// C linkage keeps the name unmangled, so it must match kWindowLayerEntry for dlsym to find it. The
// caller owns the returned layer.
extern "C" __attribute__((visibility("default"))) korvalin::sdl::WindowLayer* korvalin_start_window_layer() {
    return new korvalin::sdl::SdlWindowLayer;
}
