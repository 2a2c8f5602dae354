/*
 * Builds outlines as point lists and turns them into lists of coloured triangles. The outline
 * functions work in the shape's own units; fill_polygon(), stroke_polygon() and stroke_segment()
 * compute there too and pass through emit(), which applies the transform last, so a stroke's width
 * scales with its shape. Filling and outlining first bring the points to counter-clockwise order
 * (positive signed_area()), because the corner tests and outward normals depend on it. Output is
 * appended, so many shapes can share one vertex list.
 */
#include "platform/sdl/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvalin {

namespace {

// Twice the signed area of triangle a, b, c: positive when c lies to the left of the line from a
// to b, zero when the three are in line.
float cross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so a vertex that merely
// touches a candidate ear also stops it from being cut.
bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// The small negative tolerance lets nearly straight corners pass despite rounding, which keeps
// such outlines on the cheap fan path.
bool convex(const Polygon& p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i)
        if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -1e-9f) return false;
    return true;
}

Vec2 normalized(Vec2 v) {
    const float l = v.length();
    return l > 0 ? Vec2{v.x / l, v.y / l} : Vec2{0, 0};
}

// Points closer than this (in the shape's own units, pixels or world units) count as one.
bool same_point(Vec2 a, Vec2 b) {
    constexpr float kSamePoint = 1e-4f;
    return std::abs(a.x - b.x) <= kSamePoint && std::abs(a.y - b.y) <= kSamePoint;
}

void emit(Vec2 a, Vec2 b, Vec2 c, Color color, const Affine& m, std::vector<DrawVertex>& out) {
    out.push_back({m.apply(a), color});
    out.push_back({m.apply(b), color});
    out.push_back({m.apply(c), color});
}

}  // namespace

// Shoelace sum: the square (0,0), (2,0), (2,2), (0,2) adds 0 + 4 + 4 + 0 and gives 4; the same
// points in reverse order give -4.
float signed_area(const Polygon& p) {
    float area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

Polygon rect_polygon(Vec2 size, Vec2 offset, float corner, int segments) {
    const float hx = std::abs(size.x) / 2, hy = std::abs(size.y) / 2;
    // The clamp keeps arcs from overlapping: a 4 x 2 rectangle with corner 5 gets r = 1, so its
    // short sides become half circles.
    const float r = std::clamp(corner, 0.0f, std::min(hx, hy));
    if (r <= 0 || segments < 1)
        return {{offset.x - hx, offset.y - hy},
                {offset.x + hx, offset.y - hy},
                {offset.x + hx, offset.y + hy},
                {offset.x - hx, offset.y + hy}};
    Polygon p;
    const Vec2 centres[4] = {{hx - r, -hy + r}, {hx - r, hy - r}, {-hx + r, hy - r}, {-hx + r, -hy + r}};
    const float start[4] = {-90, 0, 90, 180};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= segments; ++i) {
            const float deg = start[k] + 90.0f * static_cast<float>(i) / static_cast<float>(segments);
            const float rad = deg * kDegToRad;
            const Vec2 point{offset.x + centres[k].x + r * std::cos(rad), offset.y + centres[k].y + r * std::sin(rad)};
            // Where the corner is half a side, one arc ends where the next begins: keep that point once.
            if (p.empty() || !same_point(point, p.back())) p.push_back(point);
        }
    // The last arc ends at 270 degrees, where the first began at -90; with no straight stretch
    // between them the two points coincide.
    if (p.size() > 1 && same_point(p.front(), p.back())) p.pop_back();
    return p;
}

Polygon circle_polygon(float radius, Vec2 offset, int segments) {
    Polygon p;
    segments = std::max(segments, 3);
    for (int i = 0; i < segments; ++i) {
        const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        p.push_back({offset.x + radius * std::cos(t), offset.y + radius * std::sin(t)});
    }
    return p;
}

int circle_segments(float radius_px, int least, int most) {
    constexpr float kMaxErrorPx = 0.5f;
    // Written as a negated comparison so that NaN also takes this exit; it also keeps the acos
    // argument below within its range.
    if (!(radius_px > kMaxErrorPx)) return least;
    // A chord spanning 2*pi/n strays from the arc by r * (1 - cos(pi/n)); this solves for n at the
    // allowed error. For a radius of 50: pi / acos(0.99) is about 22.2, rounded up to 23.
    const float n = std::numbers::pi_v<float> / std::acos(1 - kMaxErrorPx / radius_px);
    return std::clamp(static_cast<int>(std::ceil(n)), least, most);
}

Polygon clip_at_x(const Polygon& in, float max_x) {
    Polygon out;
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = in[i], b = in[(i + 1) % n];
        const bool a_in = a.x <= max_x, b_in = b.x <= max_x;
        if (a_in) out.push_back(a);
        // The edge crosses the limit, so a.x and b.x differ and the division is defined. From
        // (0,0) to (10,5) with max_x 4, t is 0.4 and the new point is (4,2).
        if (a_in != b_in) {
            const float t = (max_x - a.x) / (b.x - a.x);
            out.push_back({max_x, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

void fill_polygon(const Polygon& polygon, Color color, const Affine& m, std::vector<DrawVertex>& out) {
    if (polygon.size() < 3 || color.a == 0) return;
    Polygon p = polygon;
    if (signed_area(p) < 0) std::reverse(p.begin(), p.end());
    if (convex(p)) {
        // A convex outline of n points becomes n - 2 triangles that share p[0].
        for (std::size_t i = 1; i + 1 < p.size(); ++i) emit(p[0], p[i], p[i + 1], color, m, out);
        return;
    }
    // Ear clipping: cut off a corner that holds no other point, until a triangle is left.
    std::vector<std::size_t> idx(p.size());
    // Ears are removed from this index list, not from p, so the indices of the remaining corners
    // stay valid.
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::size_t guard = 0;
    while (idx.size() > 3 && guard++ < 4 * p.size() * p.size()) {
        bool cut = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const std::size_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            // Reflex and straight corners cannot be ears.
            if (cross(p[ia], p[ib], p[ic]) <= 0) continue;
            bool empty = true;
            for (std::size_t j : idx)
                if (j != ia && j != ib && j != ic && inside_triangle(p[j], p[ia], p[ib], p[ic])) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            emit(p[ia], p[ib], p[ic], color, m, out);
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
            break;
        }
        if (!cut) break;  // not a simple polygon: draw what is left as a fan
    }
    // Normally three indices remain here and this emits the final triangle.
    for (std::size_t i = 1; i + 1 < idx.size(); ++i) emit(p[idx[0]], p[idx[i]], p[idx[i + 1]], color, m, out);
}

void stroke_polygon(const Polygon& polygon, float width, Color color, const Affine& m, std::vector<DrawVertex>& out) {
    if (polygon.size() < 2 || width <= 0 || color.a == 0) return;
    // A zero-length edge has no direction and would bend the band into a spike: drop repeated points.
    Polygon p;
    for (const Vec2 point : polygon)
        if (p.empty() || !same_point(point, p.back())) p.push_back(point);
    while (p.size() > 1 && same_point(p.front(), p.back())) p.pop_back();
    const std::size_t n = p.size();
    if (n < 2) return;
    if (signed_area(p) < 0) std::reverse(p.begin(), p.end());
    const float half = width / 2;
    std::vector<Vec2> outer(n), inner(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        const Vec2 e0 = normalized(cur - prev), e1 = normalized(next - cur);
        const Vec2 n0{e0.y, -e0.x}, n1{e1.y, -e1.x};  // outward for a counter-clockwise outline
        Vec2 miter = normalized(n0 + n1);
        // The outline doubles back on itself, so the two normals cancel; the next edge's normal
        // stands in.
        if (miter.length() == 0) miter = n1;
        const float cosine = miter.x * n1.x + miter.y * n1.y;
        // Dividing by the cosine keeps the edges of the band parallel to the outline: a right
        // angle has cosine 0.707 and needs 1.41 * half. The floor of 0.25 limits the reach to 4 *
        // half.
        const float len = half / std::max(cosine, 0.25f);  // long spikes at sharp corners are cut short
        outer[i] = cur + miter * len;
        inner[i] = cur - miter * len;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // Two triangles fill the band along edge i to j; neighbouring edges share their outer and
        // inner corner points, so the joints have no gap.
        emit(outer[i], outer[j], inner[i], color, m, out);
        emit(inner[i], outer[j], inner[j], color, m, out);
    }
}

void stroke_segment(Vec2 a, Vec2 b, float width, Color color, const Affine& m, std::vector<DrawVertex>& out) {
    const Vec2 d = normalized(b - a);
    if (d.length() == 0 || width <= 0 || color.a == 0) return;
    // The direction turned by 90 degrees and scaled to half the width; the band ends square at a
    // and b, without reaching past them.
    const Vec2 side = Vec2{-d.y, d.x} * (width / 2);
    emit(a + side, b + side, a - side, color, m, out);
    emit(a - side, b + side, b - side, color, m, out);
}

}  // namespace korvalin
