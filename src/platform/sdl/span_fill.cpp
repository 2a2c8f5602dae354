#include "platform/sdl/span_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvalin {

namespace {

// Corners far outside any window are brought in, so that the sums below stay
// well inside 64 bits; what they cover on screen does not change.
constexpr float kFarCoordinate = 1 << 24;

// A corner cut to whole pixels (toward zero, as a C cast does), in half pixels.
std::int64_t half_pixels(float v) {
    const float c = std::isfinite(v) ? std::clamp(v, -kFarCoordinate, kFarCoordinate) : 0.0f;
    return 2 * static_cast<std::int64_t>(static_cast<int>(c));
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

}  // namespace

void SpanFill::add_triangle(Vec2 a, Vec2 b, Vec2 c) {
    // In half pixels, pixel (x, y) has its centre at (2x + 1, 2y + 1): every
    // test below is exact.
    std::int64_t px[3] = {half_pixels(a.x), half_pixels(b.x), half_pixels(c.x)};
    std::int64_t py[3] = {half_pixels(a.y), half_pixels(b.y), half_pixels(c.y)};
    const std::int64_t area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (area == 0) return;
    if (area < 0) std::swap(px[1], px[2]), std::swap(py[1], py[2]);  // clockwise on the screen (y down)

    const std::int64_t top = std::min({py[0], py[1], py[2]}), bottom = std::max({py[0], py[1], py[2]});
    // Rows whose centre 2y + 1 lies within [top, bottom], inside the bounds.
    const std::int64_t first_row = std::max<std::int64_t>(ceil_div(top - 1, 2), bounds_.y);
    const std::int64_t last_row = std::min<std::int64_t>(floor_div(bottom - 1, 2), bounds_.y + bounds_.h - 1);

    struct Edge {
        std::int64_t x, y, dx, dy, least;  // inside: w >= least, w = dx (Y - y) - dy (X - x)
    } edges[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const std::int64_t dx = px[j] - px[i], dy = py[j] - py[i];
        // On a clockwise triangle the left edges go up and the top edge goes right.
        const bool top_left = dy < 0 || (dy == 0 && dx > 0);
        edges[i] = {px[i], py[i], dx, dy, top_left ? 0 : 1};
    }
    for (std::int64_t row = first_row; row <= last_row; ++row) {
        const std::int64_t Y = 2 * row + 1;
        std::int64_t lo = bounds_.x, hi = std::int64_t{bounds_.x} + bounds_.w - 1;  // columns, inclusive
        for (const Edge& e : edges) {
            // w at column x (centre X = 2x + 1) is base - 2 dy x.
            const std::int64_t base = e.dx * (Y - e.y) - e.dy * (1 - e.x);
            if (e.dy == 0) {
                if (base < e.least) lo = hi + 1;
            } else if (e.dy > 0) {
                hi = std::min(hi, floor_div(base - e.least, 2 * e.dy));
            } else {
                lo = std::max(lo, ceil_div(e.least - base, -2 * e.dy));
            }
        }
        if (lo <= hi) spans_.push_back({static_cast<int>(row), static_cast<int>(lo), static_cast<int>(hi + 1)});
    }
}

void SpanFill::sort_spans() {
    // By row, then column. Rows are few (the window's height): a count of
    // each row places every span, then each row's few spans are sorted.
    if (spans_.empty()) return;
    int top = spans_.front().y, bottom = top;
    for (const Span& s : spans_) top = std::min(top, s.y), bottom = std::max(bottom, s.y);
    row_starts_.assign(static_cast<std::size_t>(bottom - top) + 2, 0);
    for (const Span& s : spans_) ++row_starts_[static_cast<std::size_t>(s.y - top) + 1];
    for (std::size_t r = 1; r < row_starts_.size(); ++r) row_starts_[r] += row_starts_[r - 1];
    sorted_.resize(spans_.size());
    for (const Span& s : spans_) sorted_[row_starts_[static_cast<std::size_t>(s.y - top)]++] = s;
    spans_.swap(sorted_);
    // Each row's start has moved to the next row's: the rows, in order.
    std::size_t begin = 0;
    for (std::size_t r = 0; r + 1 < row_starts_.size(); ++r) {
        const std::size_t end = row_starts_[r];
        if (end - begin > 1)
            std::sort(spans_.begin() + static_cast<std::ptrdiff_t>(begin),
                      spans_.begin() + static_cast<std::ptrdiff_t>(end),
                      [](const Span& l, const Span& right) { return l.x0 < right.x0; });
        begin = end;
    }
}

void SpanFill::take(std::vector<PixelBox>& out, bool join_overlaps) {
    sort_spans();
    // Spans of one row that touch (or overlap, when allowed) become one.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const Span s = spans_[i];
        if (kept > 0) {
            Span& last = spans_[kept - 1];
            if (last.y == s.y && (s.x0 == last.x1 || (join_overlaps && s.x0 < last.x1))) {
                last.x1 = std::max(last.x1, s.x1);
                continue;
            }
        }
        spans_[kept++] = s;
    }
    spans_.resize(kept);

    // Rows below each other with the same columns make one rectangle.
    open_.clear();
    std::size_t i = 0;
    while (i < spans_.size()) {
        const int row = spans_[i].y;
        next_open_.clear();
        std::size_t o = 0;
        const bool follows = !open_.empty() && open_.front().y + open_.front().h == row;
        for (; i < spans_.size() && spans_[i].y == row; ++i) {
            const Span& s = spans_[i];
            while (follows && o < open_.size() && open_[o].x < s.x0) out.push_back(open_[o++]);
            if (follows && o < open_.size() && open_[o].x == s.x0 && open_[o].w == s.x1 - s.x0) {
                PixelBox grown = open_[o++];
                ++grown.h;
                next_open_.push_back(grown);
            } else {
                next_open_.push_back({s.x0, row, s.x1 - s.x0, 1});
            }
        }
        if (follows) out.insert(out.end(), open_.begin() + static_cast<std::ptrdiff_t>(o), open_.end());
        else out.insert(out.end(), open_.begin(), open_.end());
        open_.swap(next_open_);
    }
    out.insert(out.end(), open_.begin(), open_.end());
    open_.clear();
    spans_.clear();
}

}  // namespace korvalin
