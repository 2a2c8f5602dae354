#pragma once
// Turns the objects of a world into what the renderer draws this frame:
// coloured triangles and text runs in window pixels, in drawing order. Pure
// C++ (no SDL), so the drawing rules are tested without a window.
//
// The rules, which the scene data relies on:
// - Objects are drawn far to near: a larger z first, so a smaller z is in
//   front; objects at the same z keep the order of the hierarchy (a parent
//   before its children, siblings in order).
// - The world is seen by the camera on the object tagged "MainCamera" (its
//   Camera gives the zoom and the background); without one the view is 10
//   units high around the origin.
// - A root with a Canvas holds screen-space controls, drawn above the world
//   (sorted by z within the canvas as above); canvases with a higher order
//   are drawn above, and a canvas with a negative order behind the world.
// - Shape components are drawn in their order on the object, then an Image
//   without a Shape (a rectangle of the UiRect's size), then the Text.
// - An Image tints the object's shapes and fills them from the left by its
//   fill amount; Image.visible false hides them.
// - Inside a Slider, a descendant named "Fill" is filled from the left by the
//   slider's value, and a child named "Handle" slides along the slider's
//   UiRect to the value.
// - An Animator state's effect: "hide" hides the object and its children,
//   "scale K" scales them about the object, "shake A" jitters them by A units
//   (on the camera it shakes the view), "spin D" turns them D degrees a
//   second and "sway A" turns them back and forth by up to A degrees.
// - World text is fontSize / 100 units high; canvas text fontSize pixels of
//   the reference view. With a UiRect the text is aligned and wrapped in it.
// - A held button is drawn darker, a button that is not interactable faded.
// - A canvas object with a UiMask cuts what it and its descendants draw at
//   its UiRect (within an outer mask's rectangle, if any); out of the view
//   they are not drawn at all.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/sdl/geometry.h"
#include "platform/sdl/view.h"

namespace korvalin {

enum class TextAlign { Left, Center, Right };

struct TextDraw {
    std::string text;
    int pixel_size = 16;
    bool bold = false;
    Color color;
    Vec2 anchor;  // window pixels: the left end, centre or right end of the text's middle line
    TextAlign align = TextAlign::Center;
    float wrap_width = 0;  // pixels; 0: one line per line break
    float angle = 0;       // degrees, clockwise on the screen
};

struct DrawCommand {
    enum class Kind { Triangles, Text } kind = Kind::Triangles;
    std::size_t first = 0;          // first vertex, or the text's index
    std::size_t count = 0;          // vertices (a multiple of 3)
    std::optional<PixelRect> clip;  // window pixels outside it are left as they are
};

// Which object drew what: one piece per shape, image, line, particle set or
// text, in drawing order (a later piece lies above an earlier one). Tests and
// the scenario runner read the frame through it; the renderer does not.
struct PaintedPiece {
    ObjectId object;
    bool is_text = false;
    std::size_t first = 0, count = 0;  // vertices, or the text's index
    std::optional<PixelRect> clip;
};

// The window pixels of the UiRect of every canvas object drawn this frame
// (the box around it, when it is turned), with the masks' window it shows in.
struct PaintedBox {
    ObjectId object;
    PixelRect rect;
    std::optional<PixelRect> clip;
};

struct PaintedFrame {
    Letterbox view{1280, 720};
    Color background{30, 36, 52, 255};
    std::vector<DrawVertex> vertices;
    std::vector<TextDraw> texts;
    std::vector<DrawCommand> commands;
    std::vector<PaintedPiece> pieces;
    std::vector<PaintedBox> boxes;
    void clear();
};

// What the input side shows: the held button and the field being typed into.
struct ControlState {
    ObjectId pressed_button;
    ObjectId focused_field;
    std::string edit_text;
};

// The camera the world is drawn with this frame (shake included).
WorldView camera_view(const World& world, double real_time);

class Painter {
public:
    void paint(const World& world, const Letterbox& view, double real_time, const ControlState& controls,
               PaintedFrame& out);

private:
    struct Item {
        float depth = 0;
        std::size_t seq = 0;
        bool is_text = false;
        std::size_t first = 0, count = 0;  // in scratch_ (vertices) or out.texts
        std::optional<PixelRect> clip;
        ObjectId object;
    };
    struct Context;

    std::vector<DrawVertex> scratch_;
    std::vector<Item> items_;
    std::vector<TextDraw> texts_;
    std::size_t seq_ = 0;

    void visit(const GameObject& object, const Context& parent, bool in_canvas,
               std::vector<const GameObject*>* canvases);
    void draw_object(const GameObject& object, const Context& ctx, const ControlState& controls);
    void add_vertices_item(const GameObject& object, std::size_t first, const Context& ctx);
    void add_text_item(const GameObject& object, TextDraw text, const Context& ctx);
    void flush_items(PaintedFrame& out);

    std::vector<PaintedBox>* boxes_ = nullptr;
    const ControlState* controls_ = nullptr;
    const Letterbox* letterbox_ = nullptr;
    double time_ = 0;
};

}  // namespace korvalin
