#pragma once
// Shapes as polygons and polygons as coloured triangles, ready for the
// renderer's triangle lists. Pure geometry: no SDL.
#include <vector>

#include "platform/core/math.h"
#include "platform/sdl/view.h"

namespace korvalin {

struct DrawVertex {
    Vec2 position;  // window pixels
    Color color;
};

using Polygon = std::vector<Vec2>;

// A rectangle centred on `offset`, its corners rounded by `corner` (clamped to half the shorter side).
Polygon rect_polygon(Vec2 size, Vec2 offset, float corner, int corner_segments);
Polygon circle_polygon(float radius, Vec2 offset, int segments);
// Segments enough for a circle of `radius_px` pixels to stray from the true
// circle by at most half a pixel, within [least, most]: a small circle is
// as round with far fewer triangles.
int circle_segments(float radius_px, int least, int most);
// The part of a polygon with x <= max_x (the filled part of a bar).
Polygon clip_at_x(const Polygon& polygon, float max_x);
float signed_area(const Polygon& polygon);

// Appends the polygon's inside as triangles (any simple polygon, either winding).
void fill_polygon(const Polygon& polygon, Color color, const Affine& to_pixels, std::vector<DrawVertex>& out);
// Appends a band of `width` centred on the polygon's closed outline.
void stroke_polygon(const Polygon& polygon, float width, Color color, const Affine& to_pixels,
                    std::vector<DrawVertex>& out);
// Appends a straight band of `width` from a to b.
void stroke_segment(Vec2 a, Vec2 b, float width, Color color, const Affine& to_pixels, std::vector<DrawVertex>& out);

}  // namespace korvalin
