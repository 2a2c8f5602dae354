#pragma once
// User-interface controls as models: buttons, sliders, images, text labels,
// text input fields and tap areas on world objects. They work without a
// window; the window layer draws them and feeds taps and keys to them.
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

// Marks the root of screen-space controls (units: pixels of a 1280 x 720 view,
// origin at the centre, y up). Objects outside a canvas live in world space.
class Canvas : public Component {
public:
    static constexpr std::string_view kTypeName = "Canvas";
    int order = 0;  // canvases with a higher order are drawn above
};

// The rectangle a control covers, centred on its object.
class UiRect : public Component {
public:
    static constexpr std::string_view kTypeName = "UiRect";
    Vec2 size{100, 40};
    bool contains(Vec2 world_point) const;
};

// A canvas object whose UiRect is a window onto its children (a scrolling
// list): what they draw is cut at the rectangle's edges, and a press outside
// it does not reach them.
class UiMask : public Component {
public:
    static constexpr std::string_view kTypeName = "UiMask";
};

class Button : public Component {
public:
    static constexpr std::string_view kTypeName = "Button";
    std::vector<Binding> onClick;
    bool interactable = true;
    void Press();  // as a player's tap: runs every bound call
};

class Slider : public Component {
public:
    static constexpr std::string_view kTypeName = "Slider";
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool interactable = true;
    std::vector<Binding> onValueChanged;  // calls without an argument get the new value
    // Sets the value (kept within the range) and runs the bound calls if it changed.
    void Set(float new_value);
    // Sets without calling the bindings (game code moving a bar).
    void SetWithoutNotify(float new_value);
};

class Image : public Component {
public:
    static constexpr std::string_view kTypeName = "Image";
    Color color{255, 255, 255, 255};  // the tint
    float fillAmount = 1;             // 0..1, filled from the left
    bool visible = true;
};

class Text : public Component {
public:
    static constexpr std::string_view kTypeName = "Text";
    std::string text;
    Color color{255, 255, 255, 255};
    int fontSize = 24;
    std::string align = "center";  // "left", "center", "right"
    bool bold = false;
};

class InputField : public Component {
public:
    static constexpr std::string_view kTypeName = "InputField";
    std::string text;
    std::string hint;                // dimmed text shown while the field is empty
    int characterLimit = 0;          // 0: no limit
    std::vector<Binding> onEndEdit;  // calls without an argument get the text
    // As the player types and confirms.
    void Type(const std::string& typed);
};

// A tap area on a world object: a tap inside its rectangle runs its calls.
class TapArea : public Component {
public:
    static constexpr std::string_view kTypeName = "TapArea";
    Vec2 size{1, 1};
    Vec2 offset;
    std::vector<Binding> onTap;
    void Tap();
    bool contains(Vec2 world_point) const;
};

// A screen area the player drags or swipes across (a scrolling map). Needs a
// UiRect. While the pointer is held, each move along `axis` ("x" or "y")
// runs the calls with the movement in pixels of the 1280 x 720 view. A drag
// that starts on a button lying over the area moves the area instead once
// the pointer has travelled kSlop pixels, and that button is not clicked.
class DragArea : public Component {
public:
    static constexpr std::string_view kTypeName = "DragArea";
    static constexpr float kSlop = 12;
    static constexpr float kWheelStep = 40;  // a mouse wheel's notch, as a drag of this many pixels
    std::string axis = "y";
    std::vector<Binding> onDrag;  // calls without an argument get the movement
    void Drag(float movement);    // as the player's pointer moved by `movement`
    float along(Vec2 delta) const { return axis == "x" ? delta.x : delta.y; }

    // The pointer's gesture over the area, as the input layer (and the
    // scenario runner) report it. Until the pointer has travelled kSlop along
    // the axis nothing moves; from then on every move drags the area by the
    // distance since the last one. PointerMove says whether it drags.
    void PointerDown(Vec2 at);
    bool PointerMove(Vec2 to);
    void PointerUp(Vec2 at);

private:
    bool held_ = false;    // between down and up
    bool moving_ = false;  // past the slop
    Vec2 last_;            // the press, or the last drag step
};

// Runs bound calls; an argument-less call to an operation that takes one gets `fallback`.
void run_bindings(Engine& engine, const std::vector<Binding>& bindings, const OpArgument& fallback = {});

}  // namespace korvalin
