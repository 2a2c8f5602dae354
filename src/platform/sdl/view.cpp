/*
 * Converts points between world units, the reference view and window pixels, both directly and as
 * affine maps that can be chained. The path runs from world through WorldView to reference, then
 * through Letterbox to pixels, and y flips only in that last step. The Letterbox fixes its scale
 * and viewport when built, so a resized window needs a new one.
 */
#include "platform/sdl/view.h"

#include <algorithm>
#include <cmath>

namespace korvalin {

Affine Affine::after(const Affine& f) const {
    return {a * f.a + c * f.b, b * f.a + d * f.b,        a * f.c + c * f.d,
            b * f.c + d * f.d, a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
}

Affine Affine::rotate_about(Vec2 pivot, float degrees) {
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    // The translation keeps the pivot in place: for 90 degrees about (10, 0) it is (10, -10), so
    // (10, 0) stays put and (11, 0) goes to (10, 1).
    return {c, s, -s, c, pivot.x - c * pivot.x + s * pivot.y, pivot.y - s * pivot.x - c * pivot.y};
}

// Sizes below 1 are raised to 1, which keeps the scale above zero for the division in
// to_reference. A 1600 x 1200 window gets scale 1.25 and a 1600 x 900 viewport with 150 pixels
// above and below.
Letterbox::Letterbox(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    scale_ = std::min(static_cast<float>(width_) / kReferenceWidth, static_cast<float>(height_) / kReferenceHeight);
    viewport_.w = kReferenceWidth * scale_;
    viewport_.h = kReferenceHeight * scale_;
    viewport_.x = (static_cast<float>(width_) - viewport_.w) / 2;
    viewport_.y = (static_cast<float>(height_) - viewport_.h) / 2;
}

Vec2 Letterbox::to_pixels(Vec2 r) const {
    return {viewport_.x + (r.x + kReferenceWidth / 2) * scale_, viewport_.y + (kReferenceHeight / 2 - r.y) * scale_};
}

Vec2 Letterbox::to_reference(Vec2 p) const {
    return {(p.x - viewport_.x) / scale_ - kReferenceWidth / 2, kReferenceHeight / 2 - (p.y - viewport_.y) / scale_};
}

Affine Letterbox::reference_to_pixels() const {
    return {
        scale_, 0, 0, -scale_, viewport_.x + kReferenceWidth / 2 * scale_, viewport_.y + kReferenceHeight / 2 * scale_};
}

bool Letterbox::inside(Vec2 p) const {
    // The right and bottom edges are excluded, so a viewport from y = 150 with height 900 ends
    // just before 1050.
    return p.x >= viewport_.x && p.x < viewport_.x + viewport_.w && p.y >= viewport_.y &&
           p.y < viewport_.y + viewport_.h;
}

Vec2 WorldView::to_reference(Vec2 w) const {
    const float k = units_per_reference_pixel();
    return {(w.x - centre.x) / k, (w.y - centre.y) / k};
}

Vec2 WorldView::to_world(Vec2 r) const {
    const float k = units_per_reference_pixel();
    return {centre.x + r.x * k, centre.y + r.y * k};
}

Affine WorldView::world_to_reference() const {
    const float inv = 1 / units_per_reference_pixel();
    return {inv, 0, 0, inv, -centre.x * inv, -centre.y * inv};
}

}  // namespace korvalin
