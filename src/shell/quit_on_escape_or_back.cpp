/*
 * Polls the input service each frame and quits through the app service.
 */
#include "shell/quit_on_escape_or_back.h"

#include "platform/core/engine.h"

namespace korvalin {

void QuitOnEscapeOrBack::Update() {
    if (engine().services().input.back_pressed()) engine().services().app.quit();
}

}  // namespace korvalin
