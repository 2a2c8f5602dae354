#pragma once
// Triangles of one colour as the rectangles of pixels they cover. SDL's
// software renderer fills a triangle by testing every pixel of its bounding
// box (and a blended one through a scratch surface of that size), so a shape
// cut into thin triangles costs many times its area; the same pixels given to
// it as rectangles are filled once each, at memset speed when opaque. Pure
// integer geometry, no SDL.
#include <vector>

#include "platform/core/math.h"

namespace korvalin {

// Whole pixels: columns [x, x + w) of rows [y, y + h).
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelBox&) const = default;
};

// Gathers the covered pixels of a run of triangles and hands them out as few
// rectangles as rows allow (rows that cover the same columns are one).
class SpanFill {
public:
    // Only pixels inside `bounds` are kept: what lies outside is not drawn anyway.
    explicit SpanFill(PixelBox bounds) : bounds_(bounds) {}

    // Adds the pixels whose centres lie inside the triangle (window pixels).
    // Its corners are first cut to whole pixels, as SDL's own triangle fill
    // does; a centre on an edge belongs to the triangle on the edge's left or
    // top side, so triangles that share an edge cover each pixel once.
    void add_triangle(Vec2 a, Vec2 b, Vec2 c);

    // The rectangles so far, and starts again. Touching spans of a row are
    // joined; overlapping ones only with `join_overlaps` (for an opaque
    // colour, where a pixel drawn twice looks as one drawn once).
    void take(std::vector<PixelBox>& out, bool join_overlaps);

    bool empty() const { return spans_.empty(); }

private:
    struct Span {
        int y, x0, x1;  // columns [x0, x1) of row y
    };
    PixelBox bounds_;
    std::vector<Span> spans_;
    std::vector<Span> sorted_;  // reused by sort_spans
    std::vector<std::size_t> row_starts_;
    std::vector<PixelBox> open_, next_open_;  // reused: the rectangles still growing down

    void sort_spans();
};

}  // namespace korvalin
