#pragma once
// Where things land on the window. The game is laid out on a 1280 x 720
// reference view (origin at the centre, y up); the window shows that view
// scaled to fit and centred, with bars on the sides it does not fill. The
// world camera maps world units onto the same reference view.
#include "platform/core/math.h"

namespace korvalin {

inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;

// A 2D affine map: p -> (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // this after `first`
    Affine after(const Affine& first) const;
    static Affine translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine scale_about(Vec2 pivot, float k) { return {k, 0, 0, k, pivot.x * (1 - k), pivot.y * (1 - k)}; }
    // Counter-clockwise by `degrees` about `pivot` (y up).
    static Affine rotate_about(Vec2 pivot, float degrees);
};

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// The letterboxed reference view inside a window of `width` x `height` pixels.
class Letterbox {
public:
    Letterbox(int width, int height);
    float scale() const { return scale_; }  // window pixels per reference pixel
    const PixelRect& viewport() const { return viewport_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 to_pixels(Vec2 reference) const;
    Vec2 to_reference(Vec2 pixels) const;
    Affine reference_to_pixels() const;
    bool inside(Vec2 pixels) const;

private:
    int width_, height_;
    float scale_;
    PixelRect viewport_;
};

// The world camera: the view's centre and half its height in world units.
struct WorldView {
    Vec2 centre;
    float half_height = 5;
    float units_per_reference_pixel() const { return half_height / (kReferenceHeight / 2); }
    Vec2 to_reference(Vec2 world) const;
    Vec2 to_world(Vec2 reference) const;
    Affine world_to_reference() const;
};

}  // namespace korvalin
