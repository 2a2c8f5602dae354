/*
 * Drains SDL's event queue and turns it into calls on the router, with positions converted through
 * the window's letterbox. Mouse and touch each keep a little state between polls, so that moves
 * and releases count only after a press that was accepted. Once the queue is empty, poll brings
 * SDL's text input in line with what the router reports.
 */
#include "platform/sdl/event_pump.h"

namespace korvalin::sdl {

Vec2 EventPump::from_window(float x, float y) const {
    // Mouse positions are in window units, so they are scaled first: with a ratio of 2, (100, 50)
    // becomes (200, 100) before the letterbox maps it.
    const Vec2 ratio = window_.pixel_ratio();
    return window_.letterbox().to_reference({x * ratio.x, y * ratio.y});
}

Vec2 EventPump::from_touch(float x, float y) const {
    const Letterbox box = window_.letterbox();
    // SDL gives finger positions as fractions from 0 to 1, so 0.5 on a box 1920 wide becomes 960.
    // No pixel ratio is applied here.
    return box.to_reference({x * static_cast<float>(box.width()), y * static_cast<float>(box.height())});
}

bool EventPump::poll() {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // The loop keeps going after a quit, so events queued behind it are still handled
            // before false is returned.
            case SDL_QUIT: open = false; break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL can also report touches as mouse events under this id; without the check one
                // tap would press twice.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouse_down_ = true;
                    router_.pointer_down(from_window(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouse_down_ && e.motion.which != SDL_TOUCH_MOUSEID)
                    router_.pointer_move(from_window(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouse_down_) {
                    mouse_down_ = false;
                    router_.pointer_up(from_window(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
                // Further fingers are ignored until the tracked one lifts. An empty finger_ equals
                // no id, so their moves and releases fall through below.
                if (!finger_) {
                    finger_ = e.tfinger.fingerId;
                    router_.pointer_down(from_touch(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                if (finger_ == e.tfinger.fingerId) router_.pointer_move(from_touch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (finger_ == e.tfinger.fingerId) {
                    finger_.reset();
                    router_.pointer_up(from_touch(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_MOUSEWHEEL:
                // Purely horizontal scrolling has y of 0 and is dropped.
                if (e.wheel.which != SDL_TOUCH_MOUSEID && e.wheel.y != 0) {
                    int x = 0, y = 0;
                    SDL_GetMouseState(&x, &y);
                    // A flipped wheel reports the opposite sign, so -1 becomes 1 notch.
                    const float notches = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                                                         : e.wheel.y);
                    router_.wheel(from_window(static_cast<float>(x), static_cast<float>(y)), notches);
                }
                break;
            case SDL_KEYDOWN:
                switch (e.key.keysym.scancode) {
                    case SDL_SCANCODE_ESCAPE:
                    case SDL_SCANCODE_AC_BACK: router_.back(); break;
                    case SDL_SCANCODE_BACKSPACE: router_.backspace(); break;
                    case SDL_SCANCODE_RETURN:
                    case SDL_SCANCODE_KP_ENTER: router_.enter(); break;
                    default: break;
                }
                break;
            case SDL_TEXTINPUT: router_.text_typed(e.text.text); break;
            default: break;
        }
    }
    // The on-screen keyboard (and the desktop's text input) only while a field takes text.
    if (router_.typing() != text_input_on_) {
        // SDL is called only on a change, so typing that stops and resumes within one poll leaves
        // text input running.
        text_input_on_ = router_.typing();
        if (text_input_on_) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    return open;
}

}  // namespace korvalin::sdl
