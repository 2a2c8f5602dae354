#pragma once
// Carries the player's pointer, touches and keys to the controls of a world.
// Points are in the 1280 x 720 reference view (origin at the centre, y up).
// Pure C++ (no SDL): the window's event pump calls it, and tests call it
// the same way.
//
// A press goes to the topmost thing under it, in this order: canvases above
// the world (higher order first), then the tap areas of world objects, then
// canvases behind the world; within each, the smaller z is on top and at the
// same z the later in the hierarchy.
// What an animator draws hidden (its "hide" state, also on an ancestor)
// takes no press.
// In a canvas the hit is the topmost object with a UiRect that is a control
// or shows a graphic; the press goes to the nearest button, slider or input
// field at or above it, and a panel with none of them swallows the press.
// Inside a UiMask, only what lies within the mask's rectangle takes a press.
// - A button is pressed when the pointer goes up over the button it went down on.
// - A slider follows the pointer from the press until it goes up.
// - A tap area is tapped when the pointer goes down on it.
// - A drag area (a scrolling map) follows the pointer while it is held. A
//   press on a button lying over the area still clicks it, unless the
//   pointer travels DragArea::kSlop pixels first: then it drags the area.
// - A press on an input field starts typing into it; Enter, or a press
//   anywhere else, hands the typed text to the field.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/view.h"

namespace korvalin {

// One thing the router was handed, as a replay keeps it: a pointer event with
// its point, a wheel turn, typed text or a key. `View` is the world camera
// the later pointer events are read with.
struct RoutedInput {
    enum class Kind : std::uint8_t { Down, Move, Up, Wheel, Text, Backspace, Enter, Back, View };
    Kind kind = Kind::Down;
    Vec2 point;         // Down, Move, Up, Wheel
    float notches = 0;  // Wheel
    std::string text;   // Text
    WorldView view;     // View
};

class InputRouter {
public:
    explicit InputRouter(Engine& engine) : engine_(engine) {}
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // This router carries the player's own input (the window's, the scenario
    // runner's): player_router() finds it, so a replay recorder can listen.
    void serve_player();

    // While a replay plays, the player's router reaches only the replay's
    // own controls (their canvas; no tap areas, and the back key does
    // nothing), and the router that hands the level its recorded input
    // passes over them. An empty reference lifts either.
    void confine_to(ObjectRef canvas) { confined_ = canvas; }
    void pass_over(ObjectRef canvas) { passed_over_ = canvas; }

    void pointer_down(Vec2 reference_point);
    void pointer_move(Vec2 reference_point);
    void pointer_up(Vec2 reference_point);
    // A mouse wheel turned by `notches` (positive: away from the player) over
    // a drag area moves it as a drag of DragArea::kWheelStep pixels a notch,
    // towards what lies before (as a finger drawn down a list).
    void wheel(Vec2 reference_point, float notches);

    void text_typed(const std::string& utf8);
    void backspace();
    void enter();
    // The back key: hands a field's text over first, then tells the game.
    void back();

    // What a press at the point would reach, as pointer_down finds it: the
    // control (button, slider, input field or drag area), the world tap area,
    // or the drawn object that swallows it; none where nothing lies.
    struct Reach {
        enum class Kind { Nothing, Control, TapArea, Blocked } kind = Kind::Nothing;
        GameObject* object = nullptr;  // the control, the tap area, or the topmost object hit
    };
    Reach reach(Vec2 reference_point) const;

    // True while an input field takes typed text (the window then asks for text input).
    bool typing() const;
    // The held button and the field being typed into, for the painter.
    const ControlState& state() const { return state_; }

    // The world camera the taps are read with (set by the window each frame).
    void set_world_view(const WorldView& view) { world_view_ = view; }
    const WorldView& world_view() const { return world_view_; }

    // Hears everything the router is handed, before it acts on it (a replay
    // recorder). Empty: nobody.
    using Observer = std::function<void(const RoutedInput&)>;
    void set_observer(Observer observer) { observer_ = std::move(observer); }
    // Hands the router what a recording kept, as the window would.
    void deliver(const RoutedInput& input);

private:
    Engine& engine_;
    WorldView world_view_;
    ControlState state_;
    ObjectRef pressed_;    // the button under the press
    ObjectRef dragging_;   // the slider under the press
    ObjectRef focused_;    // the field being typed into
    ObjectRef drag_area_;  // the drag area under the press
    ObjectRef confined_;
    ObjectRef passed_over_;
    Observer observer_;
    bool serving_player_ = false;

    std::vector<GameObject*> canvases() const;  // topmost first, within the confinement

    void tell(RoutedInput::Kind kind, Vec2 point = {}, float notches = 0, std::string text = {});

    struct Hit {
        GameObject* handler = nullptr;  // a button, slider or field, or none
        bool blocked = false;           // something was hit, with or without a handler
        GameObject* top = nullptr;      // the topmost object hit
    };
    Hit hit_canvases(Vec2 point, bool above_world) const;
    GameObject* hit_tap_area(Vec2 world_point) const;
    GameObject* topmost_control(Vec2 point) const;
    GameObject* drag_area_at(Vec2 point) const;
    void drag_to(Vec2 point);
    void slide(GameObject& slider, Vec2 point);
    void commit_field();
};

// Where an engine keeps the router of the player's input (see serve_player).
struct PlayerRouter final : GameService {
    InputRouter* router = nullptr;
};
// The router carrying the player's input to `engine`; none when nothing serves it.
InputRouter* player_router(Engine& engine);

}  // namespace korvalin
