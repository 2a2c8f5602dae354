// Triangles as rectangles of pixels: which pixels they cover, that shapes
// cut into triangles cover each pixel once, and how rows are joined.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/sdl/span_fill.h"

namespace korvalin {
namespace {

constexpr PixelBox kWindow{0, 0, 64, 48};

// How often each pixel of the window is covered by the boxes.
std::vector<int> coverage(const std::vector<PixelBox>& boxes, PixelBox window = kWindow) {
    std::vector<int> count(static_cast<std::size_t>(window.w * window.h), 0);
    for (const PixelBox& b : boxes)
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) {
                EXPECT_TRUE(x >= window.x && x < window.x + window.w && y >= window.y && y < window.y + window.h)
                    << "pixel " << x << "," << y << " outside the window";
                ++count[static_cast<std::size_t>((y - window.y) * window.w + (x - window.x))];
            }
    return count;
}

// Where the centre of a pixel lies for the polygon of whole-pixel corners:
// +1 strictly inside, -1 strictly outside, 0 on its outline.
int centre_side(const std::vector<Vec2>& corners, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    bool on_edge = false, inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const double ax = corners[i].x, ay = corners[i].y, bx = corners[j].x, by = corners[j].y;
        const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        if (cross == 0 && px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) &&
            py <= std::max(ay, by))
            on_edge = true;
        if ((ay > py) != (by > py) && px < (bx - ax) * (py - ay) / (by - ay) + ax) inside = !inside;
    }
    return on_edge ? 0 : inside ? 1 : -1;
}

std::vector<Vec2> whole(const std::vector<Vec2>& corners) {
    std::vector<Vec2> out;
    for (const Vec2 c : corners) out.push_back({std::trunc(c.x), std::trunc(c.y)});
    return out;
}

// A convex polygon as a fan, the way the painter cuts one.
void add_fan(SpanFill& fill, const std::vector<Vec2>& p) {
    for (std::size_t i = 1; i + 1 < p.size(); ++i) fill.add_triangle(p[0], p[i], p[i + 1]);
}

// Every centre inside is covered once, every centre outside never, and a
// centre on the outline at most once.
void expect_covers_once(const std::vector<Vec2>& corners, bool join_overlaps) {
    SpanFill fill(kWindow);
    add_fan(fill, corners);
    std::vector<PixelBox> boxes;
    fill.take(boxes, join_overlaps);
    const auto count = coverage(boxes);
    const auto cut = whole(corners);
    for (int y = 0; y < kWindow.h; ++y)
        for (int x = 0; x < kWindow.w; ++x) {
            const int n = count[static_cast<std::size_t>(y * kWindow.w + x)];
            const int side = centre_side(cut, x, y);
            if (side > 0) {
                EXPECT_EQ(n, 1) << "inside at " << x << "," << y;
            } else if (side < 0) {
                EXPECT_EQ(n, 0) << "outside at " << x << "," << y;
            } else {
                EXPECT_LE(n, 1) << "on the outline at " << x << "," << y;
            }
        }
}

TEST(SpanFill, ConvexShapesCutIntoFansCoverEachPixelOnce) {
    std::vector<Vec2> circle;
    for (int i = 0; i < 24; ++i) {
        const double t = 2 * std::numbers::pi * i / 24;
        circle.push_back({static_cast<float>(30 + 17.3 * std::cos(t)), static_cast<float>(22 + 15.7 * std::sin(t))});
    }
    const std::vector<std::vector<Vec2>> shapes = {
        circle,
        {{3.2f, 4.7f}, {40.9f, 2.1f}, {30.5f, 30.5f}},               // a triangle, either way round
        {{30.5f, 30.5f}, {40.9f, 2.1f}, {3.2f, 4.7f}},               //
        {{0, 0}, {20, 10}, {40, 20}, {20, 30}},                      // centres fall on its edges
        {{-10.5f, -3}, {80, 5}, {70, 60}, {-20, 50}},                // past the window on every side
        {{10, 10}, {50, 10}, {50, 11}, {10, 11}},                    // one row high
        {{5.9f, 2.2f}, {6.4f, 2.2f}, {6.4f, 40.8f}, {5.9f, 40.8f}},  // thinner than a pixel
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        expect_covers_once(shapes[i], true);
        expect_covers_once(shapes[i], false);
    }
}

TEST(SpanFill, TrianglesSharingAnEdgeDoNotOverlapNorLeaveAGap) {
    // A square cut along a diagonal that passes through pixel centres.
    const Vec2 a{4, 4}, b{36, 4}, c{36, 36}, d{4, 36};
    SpanFill fill(kWindow);
    fill.add_triangle(a, b, c);
    fill.add_triangle(a, c, d);
    std::vector<PixelBox> boxes;
    fill.take(boxes, false);
    const auto count = coverage(boxes);
    for (int y = 0; y < kWindow.h; ++y)
        for (int x = 0; x < kWindow.w; ++x) {
            const bool inside = x >= 4 && x < 36 && y >= 4 && y < 36;
            EXPECT_EQ(count[static_cast<std::size_t>(y * kWindow.w + x)], inside ? 1 : 0) << x << "," << y;
        }
    // The rows of the square have the same columns: one rectangle.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (PixelBox{4, 4, 32, 32}));
}

TEST(SpanFill, OverlapsAreJoinedOnlyWhenAsked) {
    // Two triangles over the same pixels: opaque, one rectangle; translucent,
    // each pixel twice (as two triangles of the colour blend twice).
    for (const bool join : {true, false}) {
        SpanFill fill(kWindow);
        fill.add_triangle({0, 0}, {20, 0}, {20, 20});
        fill.add_triangle({0, 0}, {20, 0}, {20, 20});
        std::vector<PixelBox> boxes;
        fill.take(boxes, join);
        int most = 0;
        for (const int n : coverage(boxes)) most = std::max(most, n);
        EXPECT_EQ(most, join ? 1 : 2);
    }
}

TEST(SpanFill, KeepsToItsBoundsAndCopesWithFarCorners) {
    const PixelBox bounds{10, 5, 20, 10};
    SpanFill fill(bounds);
    fill.add_triangle({-1e9f, -1e9f}, {1e9f, -1e9f}, {0, 1e9f});  // covers the whole of the bounds
    fill.add_triangle({NAN, 0}, {5, 5}, {INFINITY, 9});           // nothing sensible: no crash
    std::vector<PixelBox> boxes;
    fill.take(boxes, true);
    const auto count = coverage(boxes, bounds);
    for (const int n : count) EXPECT_GE(n, 1);
    EXPECT_TRUE(fill.empty());
}

TEST(SpanFill, AFlatTriangleCoversNothing) {
    SpanFill fill(kWindow);
    fill.add_triangle({1, 1}, {30, 30}, {15.7f, 15.2f});  // the corners, cut to whole pixels, lie on one line
    fill.add_triangle({1, 1}, {30, 1}, {30, 1.5f});
    EXPECT_TRUE(fill.empty());
}

}  // namespace
}  // namespace korvalin
