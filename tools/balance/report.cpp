/*
 * Draws the campaigns and the level table as one SVG image with four panels stacked from top to
 * bottom. Chart collects the elements as text in the order they are drawn, so later ones cover
 * earlier ones. Its panel() sets the position and scales that y_left() and y_right() use, so each
 * panel must be started before its data is placed. svg_report() works out the largest value of a
 * panel first, because the scale has to be known by then, and write_report() puts the finished
 * text on disk.
 */
#include "balance/report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace korvalin::balance {

namespace {

// In SVG units. A panel takes 210 and the gap below it 70, so panel tops lie 280 apart, starting
// at 110; the gap also has to hold the level numbers, the word under them and the next panel's
// title.
constexpr double kWidth = 1200, kLeft = 90, kRight = 90, kPanel = 210, kGap = 70, kTop = 110;
constexpr const char* kStrategyColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e"};
constexpr const char* kEarned = "#3a9a4a";
constexpr const char* kSpent = "#c8553d";
constexpr const char* kEnemy = "#9aa0a8";

// Colours repeat from the start after the fifth campaign.
const char* colour(std::size_t i) { return kStrategyColours[i % std::size(kStrategyColours)]; }

// A round step for about five ticks up to `top`.
double tick_step(double top) {
    // The floor of 1 keeps the logarithm defined for an empty or all-zero panel. For a top of 730
    // raw is 146 and the magnitude 100; 100 is too small, so the step becomes 200.
    const double raw = std::max(top, 1.0) / 5;
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude) return m * magnitude;
    return 10 * magnitude;
}

// An SVG text under construction plus the scales of the current panel. The horizontal scale is
// fixed by the number of levels for the whole chart, while the vertical ones change with each
// panel.
class Chart {
public:
    // The height follows from the number of panels: four give 110 + 4 * 280 + 20 = 1250. The
    // background rectangle comes first so that everything else lies on top of it.
    Chart(int levels, std::size_t panels)
        : levels_(levels), height_(kTop + static_cast<double>(panels) * (kPanel + kGap) + 20) {
        out_ += fmt::format(
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="DejaVu Sans, sans-serif">)",
            kWidth, height_);
        out_ += '\n';
        out_ += fmt::format(R"(<rect width="{}" height="{}" fill="#fbfaf6"/>)", kWidth, height_);
        out_ += '\n';
    }
    // Centre of a level's column; the half moves it off the column's edge. With 50 levels each
    // column is 20.4 wide, so level 1 sits at 90 + 10.2 = 100.2.
    double x(double level) const { return kLeft + (level - 0.5) / levels_ * (kWidth - kLeft - kRight); }
    // Bars fill 70 percent of a column, which leaves a gap between neighbours.
    double bar_width() const { return (kWidth - kLeft - kRight) / levels_ * 0.7; }

    // Starts panel `index` with axes: `left` and `right` label the two scales (right may be empty).
    void panel(std::size_t index, const std::string& title, const std::string& left, double left_top,
               const std::string& right = {}, double right_top = 0) {
        top_ = kTop + static_cast<double>(index) * (kPanel + kGap);
        // Both scales are widened to a whole number of steps, so the topmost tick falls on the
        // panel's upper edge.
        left_top_ = nice_top(left_top);
        right_top_ = right.empty() ? 0 : nice_top(right_top);
        text(kLeft, top_ - 14, title, 16, "start", "bold");
        line(kLeft, top_ + kPanel, kWidth - kRight, top_ + kPanel, "#444", 1);
        if (!left.empty()) axis(kLeft, left_top_, left, "end", -8);
        if (!right.empty()) axis(kWidth - kRight, right_top_, right, "start", 8);
        for (int l = 1; l <= levels_; ++l)
            if (l == 1 || l % 5 == 0) text(x(l), top_ + kPanel + 16, std::to_string(l), 11, "middle");
        text((kLeft + kWidth - kRight) / 2, top_ + kPanel + 32, "level", 12, "middle");
    }
    // SVG's y grows downwards, so values are subtracted from the panel's bottom edge: 0 lands on
    // the base line and the scale's top on the upper edge.
    double y_left(double v) const { return top_ + kPanel - v / left_top_ * kPanel; }
    // Usable only in a panel started with a right label; otherwise the right scale is 0 and there
    // is nothing to divide by.
    double y_right(double v) const { return top_ + kPanel - v / right_top_ * kPanel; }

    void rect(double x0, double y0, double w, double h, const std::string& fill, double opacity = 1) {
        // A negative height is not valid in SVG, so it is drawn as 0.
        out_ += fmt::format(
            R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="{}" fill-opacity="{}"/>)", x0, y0, w,
            std::max(h, 0.0), fill, opacity);
        out_ += '\n';
    }
    void line(double x0, double y0, double x1, double y1, const std::string& stroke, double width,
              const std::string& dash = {}) {
        // Without a dash pattern the attribute is left out altogether, which gives a solid line.
        out_ += fmt::format(
            R"(<line x1="{:.1f}" y1="{:.1f}" x2="{:.1f}" y2="{:.1f}" stroke="{}" stroke-width="{}"{}/>)", x0, y0, x1,
            y1, stroke, width, dash.empty() ? "" : fmt::format(R"( stroke-dasharray="{}")", dash));
        out_ += '\n';
    }
    void polyline(const std::vector<std::pair<double, double>>& points, const std::string& stroke, double width) {
        if (points.empty()) return;
        std::string p;
        for (const auto& [px, py] : points) p += fmt::format("{:.1f},{:.1f} ", px, py);
        out_ += fmt::format(R"(<polyline points="{}" fill="none" stroke="{}" stroke-width="{}"/>)", p, stroke, width);
        out_ += '\n';
    }
    void circle(double cx, double cy, double r, const std::string& fill, const std::string& stroke = "none") {
        out_ += fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{}" fill="{}" stroke="{}"/>)", cx, cy, r, fill,
                            stroke);
        out_ += '\n';
    }
    void cross(double cx, double cy, const std::string& stroke) {
        line(cx - 4, cy - 4, cx + 4, cy + 4, stroke, 2);
        line(cx - 4, cy + 4, cx + 4, cy - 4, stroke, 2);
    }
    void text(double tx, double ty, const std::string& s, int size, const char* anchor, const char* weight = "normal",
              const std::string& fill = "#222") {
        out_ += fmt::format(
            R"(<text x="{:.1f}" y="{:.1f}" font-size="{}" text-anchor="{}" font-weight="{}" fill="{}">{}</text>)", tx,
            ty, size, anchor, weight, fill, s);
        out_ += '\n';
    }
    // A key entry: a swatch and its text; returns the x after it.
    double key(double kx, double ky, const std::string& fill, const std::string& label) {
        rect(kx, ky - 10, 14, 10, fill);
        text(kx + 20, ky, label, 12, "start");
        // The text width is estimated at 7 units per character, as no font is measured here. The
        // 30 is the text's offset of 20 and a gap of 10, so "earned" takes 30 + 42 = 72.
        return kx + 30 + 7.0 * static_cast<double>(label.size());
    }
    std::string finish() { return out_ + "</svg>\n"; }

private:
    int levels_;
    double height_;
    double top_ = 0, left_top_ = 1, right_top_ = 1;
    std::string out_;

    // Rounds up to a multiple of the tick step: 730 with step 200 becomes 800. Taking at least one
    // step keeps the result above zero for v = 0, so y_left() can divide by it.
    static double nice_top(double v) {
        const double step = tick_step(v);
        return std::max(step, std::ceil(v / step) * step);
    }
    void axis(double ax, double top, const std::string& label, const char* anchor, double dx) {
        const double step = tick_step(top);
        // The extra half step lets the last tick through even when the repeated additions have
        // drifted slightly above top.
        for (double v = 0; v <= top + step / 2; v += step) {
            const double ty = top_ + kPanel - v / top * kPanel;
            // The line at 0 is skipped because panel() has already drawn the darker base line
            // there.
            if (v > 0) line(kLeft, ty, kWidth - kRight, ty, "#e3e1da", 1);
            text(ax + dx, ty + 4, fmt::format("{:g}", v), 11, anchor);
        }
        // The sign of dx tells the side: the label stands outside the tick numbers, left of the
        // left axis or right of the right one.
        const double lx = ax + (dx < 0 ? -62 : 62);
        out_ += fmt::format(
            R"svg(<text x="{0:.1f}" y="{1:.1f}" font-size="12" text-anchor="middle" transform="rotate(-90 {0:.1f} {1:.1f})" fill="#222">{2}</text>)svg",
            lx, top_ + kPanel / 2, label);
        out_ += '\n';
    }
};

const char* star_colour(int stars) {
    switch (stars) {
        case 3: return "#e8b400";
        case 2: return "#a8b0b8";
        case 1: return "#b8733a";
        default: return "#d62728";
    }
}

}  // namespace

// Levels are taken to be numbered 1 to count() without gaps, since the table throws for a number
// it lacks. The campaigns may cover fewer levels; the table's bars are drawn for the full range
// all the same.
std::string svg_report(const std::vector<Campaign>& campaigns, const LevelTable& table) {
    const int levels = table.count();
    Chart chart(levels, 4);
    chart.text(kLeft, 32, "Korvalin: the economy over the levels", 20, "start", "bold");
    double kx = kLeft;
    for (std::size_t i = 0; i < campaigns.size(); ++i)
        kx = chart.key(kx, 62, colour(i), fmt::format("{} (seed {})", campaigns[i].strategy, campaigns[i].seed));

    // 1. The enemy's strength beside the tower value each player could buy.
    double top_hp = 0, top_value = 0;
    // The enemy's hit points and the player's coins have separate maxima because they are drawn on
    // separate scales, left and right.
    for (int l = 1; l <= levels; ++l) top_hp = std::max(top_hp, table.strength(l).hit_points);
    for (const auto& c : campaigns)
        for (const auto& r : c.levels) top_value = std::max(top_value, static_cast<double>(r.tower_value));
    chart.panel(0, "Enemy strength (grey bars) and the player's tower value (lines)", "enemy hit points", top_hp,
                "coins spent on the tower", top_value);
    for (int l = 1; l <= levels; ++l) {
        const double hp = table.strength(l).hit_points;
        chart.rect(chart.x(l) - chart.bar_width() / 2, chart.y_left(hp), chart.bar_width(),
                   chart.y_left(0) - chart.y_left(hp), kEnemy, 0.8);
    }
    for (std::size_t i = 0; i < campaigns.size(); ++i) {
        std::vector<std::pair<double, double>> points;
        // A campaign that ended early simply gives a shorter line, and one without levels gives
        // none.
        for (const auto& r : campaigns[i].levels) points.emplace_back(chart.x(r.level), chart.y_right(r.tower_value));
        chart.polyline(points, colour(i), 2.5);
    }

    // 2. Win times inside the band.
    double top_time = 0;
    // The band reaches up to about 1.3 times the three-star time, so 1.4 leaves some room above
    // it. Slower attempts raise the top further in the next loop.
    for (int l = 1; l <= levels; ++l) top_time = std::max(top_time, table.zeit(l) * 1.4);
    for (const auto& c : campaigns)
        for (const auto& r : c.levels) top_time = std::max(top_time, r.seconds);
    chart.panel(1, "Win time: green band = two or three stars and not trivial, dashed = three-star time, x = lost",
                "seconds of game time", top_time);
    for (int l = 1; l <= levels; ++l) {
        const double z = table.zeit(l);
        // For a three-star time of 60 the band runs from 36 to about 78 seconds. The later time
        // has the smaller y, so hi is the rectangle's upper edge and lo - hi its height.
        const double lo = chart.y_left(kTrivialShare * z), hi = chart.y_left(z + z / 3.33);
        chart.rect(chart.x(l) - chart.bar_width() / 2, hi, chart.bar_width(), lo - hi, "#8fd18f", 0.45);
        chart.line(chart.x(l) - chart.bar_width() / 2, chart.y_left(z), chart.x(l) + chart.bar_width() / 2,
                   chart.y_left(z), "#3a7a3a", 1.5, "3,2");
    }
    for (std::size_t i = 0; i < campaigns.size(); ++i) {
        // Shifts each campaign's marks sideways so that equal times do not hide each other: three
        // campaigns get -4, 0 and 4, centred on the level.
        const double dx = (static_cast<double>(i) - static_cast<double>(campaigns.size() - 1) / 2) * 4;
        for (const auto& r : campaigns[i].levels) {
            if (r.won) chart.circle(chart.x(r.level) + dx, chart.y_left(r.seconds), 3.5, colour(i), "#fff");
            else chart.cross(chart.x(r.level) + dx, chart.y_left(r.seconds), colour(i));
        }
    }

    // 3. Stars: one row per player.
    chart.panel(2, "Stars per level (gold 3, silver 2, bronze 1, red lost)", "", 1);
    // One part more than there are campaigns keeps the rows off both panel edges: with three, rows
    // are 52.5 apart and the last lies 157.5 below the top.
    const double row = kPanel / static_cast<double>(std::max<std::size_t>(campaigns.size(), 1) + 1);
    for (std::size_t i = 0; i < campaigns.size(); ++i) {
        // Rows are placed by position and not by value, so the panel's top is worked out here from
        // its index 2; it must change if the panels are reordered.
        const double ry = kTop + 2 * (kPanel + kGap) + row * static_cast<double>(i + 1);
        chart.text(kLeft - 8, ry + 4, campaigns[i].strategy, 12, "end", "normal", colour(i));
        for (const auto& r : campaigns[i].levels) {
            chart.circle(chart.x(r.level), ry, 6, star_colour(r.stars));
            if (r.won) chart.text(chart.x(r.level), ry + 4, std::to_string(r.stars), 9, "middle");
        }
    }

    // 4. Coins of the first player: earned by each win, spent right before it.
    double top_coins = 0;
    // With no campaigns the pointer is null; the panel is still drawn, with a dash in place of the
    // strategy and no bars.
    const Campaign* first = campaigns.empty() ? nullptr : &campaigns.front();
    if (first)
        for (const auto& r : first->levels)
            top_coins = std::max({top_coins, static_cast<double>(r.coins_earned), static_cast<double>(r.coins_spent)});
    chart.panel(3,
                fmt::format("Coins per level, {} (seed {}): earned by the win, spent before the level",
                            first ? first->strategy : "-", first ? first->seed : 0),
                "coins", top_coins);
    if (first)
        for (const auto& r : first->levels) {
            // Half a bar each: the earned coins fill the left half of the level's bar and the
            // spent ones the right half.
            const double w = chart.bar_width() / 2;
            chart.rect(chart.x(r.level) - w, chart.y_left(r.coins_earned), w,
                       chart.y_left(0) - chart.y_left(r.coins_earned), kEarned);
            chart.rect(chart.x(r.level), chart.y_left(r.coins_spent), w, chart.y_left(0) - chart.y_left(r.coins_spent),
                       kSpent);
        }
    double ex = kWidth - kRight - 240;
    ex = chart.key(ex, kTop + 3 * (kPanel + kGap) - 14, kEarned, "earned");
    chart.key(ex, kTop + 3 * (kPanel + kGap) - 14, kSpent, "spent");
    return chart.finish();
}

void write_report(const std::filesystem::path& file, const std::string& svg) {
    // Written beside the target and renamed at the end, so an existing chart is replaced only once
    // the new one is complete.
    const auto temp = std::filesystem::path(file.string() + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary);
        out << svg;
        // Pushes the buffered text out before the check, so that a write failing at this point is
        // noticed and the rename is not reached.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    std::error_code ec;
    // The error code form lets the exception name the chart's file together with the system's
    // reason.
    std::filesystem::rename(temp, file, ec);
    if (ec) throw std::runtime_error("cannot write " + file.string() + ": " + ec.message());
}

}  // namespace korvalin::balance
