// The drawing rules: what lands where, in which order and colour, checked on
// the painter's triangles with a tiny rasterizer of the painted frame.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/media/animator.h"
#include "platform/media/line.h"
#include "platform/media/particle_effect.h"
#include "platform/sdl/geometry.h"
#include "platform/sdl/painter.h"
#include "sdl/world_fixture.h"

namespace korvalin {
namespace {

// Scenes are built in a live engine world, painted through a `Letterbox` into a `PaintedFrame`,
// and the resulting vertices and commands are compared with positions worked out by hand. Two
// probes read the frame: `colour_at` asks what is visible at a window pixel and respects draw
// order and clips, while `bounds_of` measures the extent of one colour and ignores both. Distinct
// colours therefore identify the objects of a scene. The fixture keeps one painter, frame and
// control state per test, so a test can change the scene and paint again. A few tests at the start
// and middle check the coordinate mapping and the polygon maths without painting.
constexpr Color kRed{220, 40, 40, 255};
constexpr Color kBlue{40, 60, 220, 255};
constexpr Color kGreen{40, 200, 60, 255};

// Cross product of a-to-b and a-to-p: its sign tells on which side of the line p lies, and zero
// means p is on the line.
float edge(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// A point is inside when the three edge signs do not disagree, so either winding order is
// accepted. Zeros count as neither sign, which makes points on an edge belong to the triangle.
bool in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const float d1 = edge(a, b, p), d2 = edge(b, c, p), d3 = edge(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// The colour of the last triangle drawn over a window pixel (opaque drawing).
std::optional<Color> colour_at(const PaintedFrame& f, Vec2 pixel) {
    // Stays empty when no triangle covers the pixel, which the tests use to assert that a spot is
    // bare.
    std::optional<Color> top;
    for (const DrawCommand& c : f.commands) {
        if (c.kind != DrawCommand::Kind::Triangles) continue;
        // The clip is in window pixels and its borders count as inside, so probes are best placed
        // clearly to one side of a clip edge.
        if (c.clip && (pixel.x < c.clip->x || pixel.x > c.clip->x + c.clip->w || pixel.y < c.clip->y ||
                       pixel.y > c.clip->y + c.clip->h))
            continue;
        // `first` and `count` are a range of vertices, three to a triangle with no index list. The
        // search goes on after a hit because a later triangle covers an earlier one. The first
        // corner's colour stands for the whole triangle.
        for (std::size_t i = c.first; i + 2 < c.first + c.count; i += 3)
            if (in_triangle(pixel, f.vertices[i].position, f.vertices[i + 1].position, f.vertices[i + 2].position))
                top = f.vertices[i].color;
    }
    return top;
}

// Starts inside out, so the first matching vertex sets both ends. If nothing matches, `x1` keeps
// -1e9, and tests compare with that value to show that a colour was not drawn.
struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
// Matches the exact colour over the vertices of the whole frame and disregards clips. Two objects
// of the same colour would merge into one box, and a masked object is measured at its uncut size.
Bounds bounds_of(const PaintedFrame& f, Color c) {
    Bounds b;
    for (const DrawVertex& v : f.vertices)
        if (v.color == c) {
            b.x0 = std::min(b.x0, v.position.x), b.x1 = std::max(b.x1, v.position.x);
            b.y0 = std::min(b.y0, v.position.y), b.y1 = std::max(b.y1, v.position.y);
        }
    return b;
}

struct PainterTest : testing::WorldFixture, ::testing::Test {
    Painter painter;
    PaintedFrame frame;
    ControlState controls;
    // At the default 1280 by 720 a canvas point is one pixel and, with a camera size of 5 or no
    // camera in the scene, a world unit is 72 pixels. The factor 72 in the expectations comes from
    // there. Repeated calls reuse `frame`, and the tests expect only the latest paint in it.
    void paint(int w = 1280, int h = 720, double t = 0) {
        painter.paint(engine.world(), Letterbox(w, h), t, controls, frame);
    }
};

TEST(LetterboxTest, FitsTheReferenceViewAndCentresIt) {
    const Letterbox wide(1920, 1080);
    EXPECT_FLOAT_EQ(wide.scale(), 1.5f);
    EXPECT_FLOAT_EQ(wide.viewport().x, 0);
    // The narrower fit wins: 1000/1280 = 0.78125 is less than 1000/720. The view is then 720 *
    // 0.78125 = 562.5 pixels high, leaving (1000 - 562.5) / 2 = 218.75 above and below.
    const Letterbox square(1000, 1000);
    EXPECT_FLOAT_EQ(square.scale(), 1000.0f / 1280.0f);
    EXPECT_FLOAT_EQ(square.viewport().h, 562.5f);
    EXPECT_FLOAT_EQ(square.viewport().y, 218.75f);
    const Vec2 centre = square.to_pixels({0, 0});
    EXPECT_FLOAT_EQ(centre.x, 500);
    EXPECT_FLOAT_EQ(centre.y, 500);
    // Reference coordinates have their origin in the centre with y up, window pixels have theirs
    // at the top left with y down, so +360 maps to the upper border of the viewport.
    const Vec2 top_left = square.to_pixels({-640, 360});
    EXPECT_FLOAT_EQ(top_left.x, 0);
    EXPECT_FLOAT_EQ(top_left.y, 218.75f);
    const Vec2 back = square.to_reference({123, 456});
    const Vec2 again = square.to_pixels(back);
    EXPECT_NEAR(again.x, 123, 1e-3);
    EXPECT_NEAR(again.y, 456, 1e-3);
    // Row 100 lies in the bar above the viewport, which starts at 218.75; row 300 is within it.
    EXPECT_FALSE(square.inside({500, 100}));
    EXPECT_TRUE(square.inside({500, 300}));
}

TEST(WorldViewTest, CameraSizeIsHalfTheViewHeight) {
    const WorldView v{{2, 1}, 2.5f};
    // The point is 2.5 units above the view's centre, exactly the camera size, so it must reach
    // the top of the reference view at 360.
    const Vec2 top = v.to_reference({2, 3.5f});
    EXPECT_NEAR(top.x, 0, 1e-4);
    EXPECT_NEAR(top.y, 360, 1e-3);
    // The lower right corner. Height gives 1 - 2.5 = -1.5, and the half width is the half height
    // times the 1280:720 aspect.
    const Vec2 w = v.to_world({640, -360});
    EXPECT_NEAR(w.x, 2 + 2.5f * 1280 / 720, 1e-4);
    EXPECT_NEAR(w.y, -1.5f, 1e-4);
}

TEST_F(PainterTest, SmallerZIsDrawnInFrontWhateverTheCreationOrder) {
    rect(object("Near", {0, 0, 0}), {2, 2}, kBlue);
    rect(object("Far", {0.5f, 0, 1}), {2, 2}, kRed);
    paint();
    EXPECT_EQ(colour_at(frame, {640, 360}), kBlue);
    // x = 716: the near rect ends at 712, while the far one, centred on 676, reaches 748.
    EXPECT_EQ(colour_at(frame, {640 + 0.5f * 72 + 40, 360}), kRed) << "the far rect shows where the near one is not";
}

TEST_F(PainterTest, SameZKeepsHierarchyOrderAndChildrenFollowTheirParent) {
    GameObject& parent = object("Parent", {0, 0, 0});
    rect(parent, {2, 2}, kRed);
    rect(object("Child", {0, 0, 0}, &parent), {1, 1}, kBlue);
    // Spans 683.2 to 712 pixels, so it overlaps the parent but not the child, which ends at 676.
    // Green there shows that a later sibling at the same z covers an earlier one.
    rect(object("Later", {0.8f, 0, 0}), {0.4f, 0.4f}, kGreen);
    paint();
    EXPECT_EQ(colour_at(frame, {640, 360}), kBlue);
    EXPECT_EQ(colour_at(frame, {640 + 0.8f * 72, 360}), kGreen);
}

TEST_F(PainterTest, MainCameraCentresAndZooms) {
    // The box sits at the camera's own position, so it must land in the middle of the window.
    camera({3, 1}, 2.5f);
    rect(object("Box", {3, 1, 0}), {1, 1}, kRed);
    paint();
    const Bounds b = bounds_of(frame, kRed);
    // 720 pixels show 5 units: a unit is 144 pixels.
    EXPECT_NEAR(b.x0, 640 - 72, 0.01);
    EXPECT_NEAR(b.x1, 640 + 72, 0.01);
    EXPECT_NEAR(b.y0, 360 - 72, 0.01);
    EXPECT_NEAR(b.y1, 360 + 72, 0.01);
}

TEST_F(PainterTest, CameraBackgroundIsTheClearColour) {
    GameObject& cam = camera({0, 0}, 5);
    cam.get<Camera>()->background = kGreen;
    paint();
    EXPECT_EQ(frame.background, kGreen);
}

TEST_F(PainterTest, RotationAndScaleOfTheHierarchyApply) {
    GameObject& parent = object("Parent", {1, 0, 0});
    parent.local().scale = {2, 2, 1};
    parent.local().rotation = 90;
    // The parent's transform works as scale, then rotation, then translation: local (1, 0) becomes
    // (2, 0), then (0, 2), then (1, 2). The 1 by 0.2 rect grows to 2 by 0.4 and is turned upright.
    rect(object("Arm", {1, 0, 0}, &parent), {1, 0.2f}, kRed);  // ends up at world (1, 2), 2 units tall
    paint();
    const Bounds b = bounds_of(frame, kRed);
    EXPECT_NEAR((b.x0 + b.x1) / 2, 640 + 72, 0.01);
    EXPECT_NEAR((b.y0 + b.y1) / 2, 360 - 2 * 72, 0.01);
    EXPECT_NEAR(b.y1 - b.y0, 2 * 72, 0.01);
    EXPECT_NEAR(b.x1 - b.x0, 0.4f * 72, 0.01);
}

TEST_F(PainterTest, CanvasIsInPixelsAboveTheWorldAndScalesWithTheWindow) {
    // The z values are chosen against the expected result: sorted by z alone, the box at -50 would
    // cover the panel at 100. Pixel 1480 lies in both, since the box spans 992 to 1568 and the
    // panel 1380 to 1580.
    rect(object("WorldBox", {0, 0, -50}), {4, 4}, kRed);
    GameObject& c = canvas();
    rect(object("Panel", {100, 0, 100}, &c), {100, 50}, kBlue);
    paint(2560, 1440);
    EXPECT_EQ(colour_at(frame, {1280 + 200, 720}), kBlue) << "a canvas is drawn over the world whatever the z";
    const Bounds b = bounds_of(frame, kBlue);
    EXPECT_NEAR(b.x1 - b.x0, 200, 0.01);
    EXPECT_NEAR(b.y1 - b.y0, 100, 0.01);
}

TEST_F(PainterTest, CanvasOrderStacksCanvasesAndNegativeOrderGoesBehindTheWorld) {
    rect(object("World", {0, 0, 0}), {1, 1}, kRed);
    // Half widths grow from front to back: 20, 30, 36 for the world rect, and 200. The probes at
    // 0, 25, 34 and 100 pixels from the centre therefore each meet a different layer on top. The
    // canvases are created out of order, so creation order cannot give this result.
    rect(object("Top", {0, 0, 0}, &canvas(5)), {40, 40}, kGreen);
    rect(object("Middle", {0, 0, 0}, &canvas(1)), {60, 60}, kBlue);
    rect(object("Behind", {0, 0, 0}, &canvas(-1)), {400, 400}, Color{10, 10, 10, 255});
    paint();
    EXPECT_EQ(colour_at(frame, {640, 360}), kGreen);
    EXPECT_EQ(colour_at(frame, {640 + 25, 360}), kBlue);
    EXPECT_EQ(colour_at(frame, {640 + 34, 360}), kRed) << "the world covers the canvas of negative order";
    EXPECT_EQ(colour_at(frame, {640 + 100, 360}), (Color{10, 10, 10, 255}));
}

TEST_F(PainterTest, AMaskCutsWhatItAndItsChildrenDrawAtItsRect) {
    GameObject& c = canvas();
    GameObject& window = object("Window", {100, 0, 0}, &c);
    // At two pixels to a point this window covers x 1280 to 1680 and y 620 to 820. The strip runs
    // from y 500 to 1100, so the probes at 810 and 830 fall on either side of the lower cut.
    engine.add_component<UiRect>(window).size = {200, 100};
    engine.add_component<UiMask>(window);
    GameObject& content = object("Content", {0, 0, 0}, &window);
    rect(object("Strip", {0, -40, 0}, &content), {100, 300}, kBlue);
    engine.add_component<Text>(object("Label", {0, 0, 0}, &content)).text = "Room";
    GameObject& inner = object("Inner", {0, 0, 0}, &content);
    // Nested masks intersect: this one leaves x 1430 to 1530, although the green rect is 400
    // points wide. The probe at 1520 is green, and at 1540 the blue strip shows again.
    engine.add_component<UiRect>(inner).size = {50, 400};
    engine.add_component<UiMask>(inner);
    rect(object("Wide", {0, 0, 0}, &inner), {400, 10}, kGreen);
    rect(object("Outside", {300, 0, 0}, &c), {100, 300}, kRed);
    paint(2560, 1440);  // two window pixels to a point
    const Vec2 centre{1280 + 200, 720};
    EXPECT_EQ(colour_at(frame, {centre.x, centre.y + 90}), kBlue) << "in the window";
    EXPECT_EQ(colour_at(frame, {centre.x, centre.y + 110}), std::nullopt) << "below the window";
    EXPECT_EQ(colour_at(frame, {centre.x + 40, centre.y}), kGreen) << "in both windows";
    EXPECT_EQ(colour_at(frame, {centre.x + 60, centre.y}), kBlue) << "outside the inner window: what lies under it";
    EXPECT_EQ(colour_at(frame, {1280 + 600, 720 + 200}), kRed) << "beside the mask nothing is cut";
    for (const DrawCommand& command : frame.commands)
        if (command.kind == DrawCommand::Kind::Text) {
            ASSERT_TRUE(command.clip.has_value()) << "text is cut too";
            // The label is under the outer mask only, so its clip is that window's rect, given as
            // x, y, width and height.
            EXPECT_EQ(*command.clip, (PixelRect{1280, 620, 400, 200}));
        }
    // A window moved out of the view draws nothing.
    window.local().position = {100, 2000, 0};
    paint();
    // Because `bounds_of` ignores clips, this requires that no blue vertices are emitted, not
    // merely that they are cut away.
    EXPECT_EQ(bounds_of(frame, kBlue).x1, -1e9f);
}

TEST_F(PainterTest, HiddenThingsAreNotDrawn) {
    GameObject& off = object("Off", {0, 0, 0});
    rect(off, {1, 1}, kRed);
    off.set_active(false);
    rect(object("Invisible", {0, 0, 0}), {1, 1}, kBlue).visible = false;
    GameObject& faded = object("Faded", {0, 0, 0});
    rect(faded, {1, 1}, kGreen);
    // The shape itself stays visible here; hiding the `Image` on the same object must be enough to
    // suppress it.
    engine.add_component<Image>(faded).visible = false;
    paint();
    EXPECT_TRUE(frame.vertices.empty());
}

TEST_F(PainterTest, AnimatorEffectsHideAndScaleTheSubtree) {
    GameObject& bar = object("Bar", {0, 0, 0});
    rect(bar, {1, 1}, kRed);
    rect(object("Child", {0, 0, 0}, &bar), {0.5f, 0.5f}, kBlue);
    Animator& anim = engine.add_component<Animator>(bar);
    anim.initial = "Hidden";
    // An entry pairs a state name with an effect. The test sets `state` directly and paints
    // without running an engine frame, so the painter has to pick the effect from the current
    // state.
    anim.effects = {"Hidden: hide", "Big: scale 2"};
    anim.state = "Hidden";
    paint();
    EXPECT_TRUE(frame.vertices.empty());
    anim.state = "Big";
    paint();
    // One unit times 2 is 144 pixels, and the child's half unit becomes 72, so the scale reaches
    // the children too.
    EXPECT_NEAR(bounds_of(frame, kRed).x1 - bounds_of(frame, kRed).x0, 144, 0.01);
    EXPECT_NEAR(bounds_of(frame, kBlue).x1 - bounds_of(frame, kBlue).x0, 72, 0.01);
}

TEST_F(PainterTest, CameraShakeMovesTheViewOnlyWhileShaking) {
    GameObject& cam = camera({0, 0}, 5);
    Animator& anim = engine.add_component<Animator>(cam);
    anim.effects = {"Shake: shake 0.5"};
    rect(object("Box", {0, 0, 0}), {1, 1}, kRed);
    anim.state = "Idle";
    // Painted at a time other than zero while idle, so the passing of time alone is shown not to
    // move the view.
    paint(1280, 720, 0.013);
    const float still = bounds_of(frame, kRed).x0;
    EXPECT_NEAR(still, 640 - 36, 0.01);
    anim.state = "Shake";
    float moved = 0;
    // Several instants are sampled so that one with little displacement does not decide the test.
    // The offset may not exceed half a unit, 36 pixels, and the largest must be over 3 pixels.
    for (double t : {0.013, 0.031, 0.057}) {
        paint(1280, 720, t);
        moved = std::max(moved, std::abs(bounds_of(frame, kRed).x0 - still));
        EXPECT_LE(std::abs(bounds_of(frame, kRed).x0 - still), 0.5f * 72 + 0.01f);
    }
    EXPECT_GT(moved, 3.0f);
}

TEST_F(PainterTest, SliderFillFollowsTheValueAndTheHandleSlides) {
    GameObject& c = canvas();
    GameObject& s = object("Bar", {0, 0, 0}, &c);
    engine.add_component<UiRect>(s).size = {200, 20};
    Slider& slider = engine.add_component<Slider>(s);
    slider.minValue = 0;
    slider.maxValue = 100;
    slider.value = 25;
    rect(object("Fill", {0, 0, 0}, &s), {200, 20}, kGreen);
    rect(object("Handle", {0, 0, 0}, &s), {10, 30}, kBlue);
    paint();
    const Bounds fill = bounds_of(frame, kGreen);
    // The 200-point bar is centred on 640 and so starts at 540. The value 25 of 0 to 100 fills 50
    // pixels, and the handle is centred on that end of the fill at 590.
    EXPECT_NEAR(fill.x0, 540, 0.01);
    EXPECT_NEAR(fill.x1, 540 + 50, 0.01) << "a quarter of the bar";
    const Bounds handle = bounds_of(frame, kBlue);
    EXPECT_NEAR((handle.x0 + handle.x1) / 2, 590, 0.01);
    slider.value = 100;
    paint();
    EXPECT_NEAR(bounds_of(frame, kGreen).x1, 740, 0.01);
    slider.value = 0;
    paint();
    EXPECT_EQ(bounds_of(frame, kGreen).x1, -1e9f) << "an empty bar draws no fill";
}

TEST_F(PainterTest, ImageTintsAndFillsItsShapesFromTheLeft) {
    GameObject& o = object("Cooldown", {0, 0, 0});
    rect(o, {2, 1}, Color{200, 100, 50, 255});
    Image& image = engine.add_component<Image>(o);
    image.color = {128, 255, 255, 255};
    image.fillAmount = 0.25f;
    paint();
    // Channels multiply as fractions of 255: 200 * 128 / 255 is about 100, and the others are
    // multiplied by 1. A quarter of the two-unit width leaves half a unit, 36 pixels, from the
    // left edge.
    const Color tinted{100, 100, 50, 255};
    const Bounds b = bounds_of(frame, tinted);
    EXPECT_NEAR(b.x0, 640 - 72, 0.01);
    EXPECT_NEAR(b.x1, 640 - 72 + 0.5f * 72, 0.01);
}

TEST_F(PainterTest, ImageWithoutShapeIsARectangleOfItsUiRect) {
    GameObject& o = object("Swatch", {0, 0, 0}, &canvas());
    engine.add_component<UiRect>(o).size = {80, 40};
    engine.add_component<Image>(o).color = kRed;
    paint();
    const Bounds b = bounds_of(frame, kRed);
    EXPECT_NEAR(b.x1 - b.x0, 80, 0.01);
    EXPECT_NEAR(b.y1 - b.y0, 40, 0.01);
}

TEST_F(PainterTest, OutlineIsDrawnOverTheFillAlongTheEdge) {
    Shape& s = rect(object("Box", {0, 0, 0}), {2, 2}, kRed);
    s.outline = kBlue;
    // The band is centred on the edge at 712 and is 14.4 pixels wide, from 704.8 to 719.2. The
    // probes at 708.4 and 722.8 lie just within it and just beyond it.
    s.outline_width = 0.2f;
    paint();
    EXPECT_EQ(colour_at(frame, {640, 360}), kRed);
    EXPECT_EQ(colour_at(frame, {640 + 72, 360}), kBlue) << "on the edge";
    EXPECT_EQ(colour_at(frame, {640 + 72 - 0.05f * 72, 360}), kBlue) << "half the width inside";
    EXPECT_FALSE(colour_at(frame, {640 + 72 + 0.15f * 72, 360})) << "nothing past half the width outside";
}

TEST_F(PainterTest, CapsuleOutlineEndsRoundWithoutSpikes) {
    // A corner of half the height makes both ends half circles (the item bar's frame).
    Shape& s = rect(object("Capsule", {0, 0, 0}), {4, 1}, kRed);
    s.corner = 0.5f;
    s.outline = kBlue;
    s.outline_width = 0.1f;
    paint();
    const Bounds b = bounds_of(frame, kBlue);
    // Half the fill's size plus half the outline width, in pixels. A spike at a join would push
    // the bounds past this by more than the slack.
    const float reach = (2 + 0.05f) * 72, tall = (0.5f + 0.05f) * 72, slack = 0.5f;
    EXPECT_NEAR(b.x0, 640 - reach, slack) << "left end";
    EXPECT_NEAR(b.x1, 640 + reach, slack) << "right end";
    EXPECT_NEAR(b.y0, 360 - tall, slack);
    EXPECT_NEAR(b.y1, 360 + tall, slack);
    EXPECT_EQ(colour_at(frame, {640 + 2 * 72, 360}), kBlue) << "the band runs through the tip of the end";
    EXPECT_EQ(colour_at(frame, {640 + 2 * 72 - 0.1f * 72, 360}), kRed);
}

TEST(GeometryTest, CapsuleRectHasNoRepeatedPoints) {
    // With a corner of 15 the arcs meet along a side of 30, where the end of one arc and the start
    // of the next could coincide. The square case makes this happen on all four sides. An edge of
    // zero length would have no direction for an outline to follow.
    for (const Vec2 size : {Vec2{272, 30}, Vec2{30, 272}, Vec2{30, 30}}) {
        const Polygon p = rect_polygon(size, {0, 0}, 15, 6);
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec2 d = p[(i + 1) % p.size()] - p[i];
            EXPECT_GT(d.length(), 1e-3f) << size.x << "x" << size.y << " point " << i;
        }
    }
}

TEST_F(PainterTest, CirclesAndPolygonsCoverTheirArea) {
    Shape& c = rect(object("Ball", {-2, 0, 0}), {1, 1}, kRed);
    c.kind = "circle";
    // The radius sets the size, not the 1 by 1 rect: the probe at 0.9 units would lie outside a
    // half-unit circle. The one at (0.75, 0.75) is about 1.06 from the centre, so just outside.
    c.radius = 1;
    Shape& p = rect(object("L", {2, 0, 0}), {1, 1}, kBlue);
    p.kind = "polygon";
    // A flat list of x, y pairs relative to the object. The probes are at local (0.5, 0.5), (0.5,
    // 1.5) and (1.5, 1.5), the last one in the notch.
    p.points = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};  // an L: concave
    paint();
    EXPECT_EQ(colour_at(frame, {640 - 2 * 72 + 0.9f * 72, 360}), kRed);
    EXPECT_FALSE(colour_at(frame, {640 - 2 * 72 + 0.75f * 72, 360 - 0.75f * 72}))
        << "outside the circle, inside its box";
    EXPECT_EQ(colour_at(frame, {640 + 2.5f * 72, 360 - 0.5f * 72}), kBlue);
    EXPECT_EQ(colour_at(frame, {640 + 2.5f * 72, 360 - 1.5f * 72}), kBlue);
    EXPECT_FALSE(colour_at(frame, {640 + 3.5f * 72, 360 - 1.5f * 72})) << "the notch of the L is empty";
}

TEST_F(PainterTest, TextSizeFollowsItsSpace) {
    GameObject& label = object("Label", {0, 0, 0}, &canvas());
    Text& t = engine.add_component<Text>(label);
    t.text = "Hello";
    t.fontSize = 24;
    GameObject& sign = object("Sign", {1, 1, 0});
    Text& w = engine.add_component<Text>(sign);
    w.text = "World";
    w.fontSize = 50;  // half a unit
    paint();
    ASSERT_EQ(frame.texts.size(), 2u);
    EXPECT_EQ(frame.texts[0].text, "World") << "world text is drawn before the canvas";
    // In the world, font size 100 is one unit, so 50 gives 0.5 * 72 = 36 pixels. Canvas text takes
    // its size in points and follows the window scale, from 24 to 48 below.
    EXPECT_EQ(frame.texts[0].pixel_size, 36);
    EXPECT_NEAR(frame.texts[0].anchor.x, 640 + 72, 0.01);
    EXPECT_EQ(frame.texts[1].pixel_size, 24);
    paint(2560, 1440);
    EXPECT_EQ(frame.texts[1].pixel_size, 48);
}

TEST_F(PainterTest, TextAlignsAndWrapsInItsRect) {
    GameObject& label = object("Label", {0, 100, 0}, &canvas());
    engine.add_component<UiRect>(label).size = {400, 60};
    Text& t = engine.add_component<Text>(label);
    t.text = "Left";
    t.align = "left";
    t.fontSize = 20;
    paint();
    ASSERT_EQ(frame.texts.size(), 1u);
    EXPECT_EQ(frame.texts[0].align, TextAlign::Left);
    // The rect spans 440 to 840, so left-aligned text starts at its left edge plus a small inset.
    // The ranges leave the exact padding open, and the wrap width shrinks accordingly.
    EXPECT_GT(frame.texts[0].anchor.x, 440);
    EXPECT_LT(frame.texts[0].anchor.x, 460);
    EXPECT_NEAR(frame.texts[0].anchor.y, 260, 0.01);
    EXPECT_GT(frame.texts[0].wrap_width, 350);
    EXPECT_LT(frame.texts[0].wrap_width, 400);
}

TEST_F(PainterTest, InputFieldShowsItsHintOrWhatIsBeingTyped) {
    GameObject& f = object("Name", {0, 0, 0}, &canvas());
    InputField& field = engine.add_component<InputField>(f);
    field.hint = "Your name";
    paint();
    ASSERT_EQ(frame.texts.size(), 1u);
    EXPECT_EQ(frame.texts[0].text, "Your name");
    EXPECT_LT(frame.texts[0].color.a, 255) << "the hint is dimmed";
    field.text = "Aria";
    paint();
    EXPECT_EQ(frame.texts[0].text, "Aria");
    // With the field focused, the text being edited replaces the stored "Aria", which this test
    // leaves unchanged.
    controls.focused_field = f.id();
    controls.edit_text = "Ari";
    paint(1280, 720, 0.1);
    EXPECT_EQ(frame.texts[0].text, "Ari|") << "typing shows a caret";
}

TEST_F(PainterTest, HeldButtonIsDarkerAndDisabledButtonGrey) {
    GameObject& b = object("Button", {0, 0, 0}, &canvas());
    rect(b, {100, 40}, Color{250, 250, 250, 255});
    Button& button = engine.add_component<Button>(b);
    paint();
    const Color normal = *colour_at(frame, {640, 360});
    controls.pressed_button = b.id();
    paint();
    const Color held = *colour_at(frame, {640, 360});
    EXPECT_LT(held.r, normal.r);
    // Clears the press, so that the grey checked next comes from `interactable` alone.
    controls = {};
    button.interactable = false;
    paint();
    // Grey, and dark enough for a white label to read on it.
    const Color grey = *colour_at(frame, {640, 360});
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_LE(grey.r, 118);
    EXPECT_EQ(grey.a, 255);
    b.get<Shape>()->fill = Color{40, 130, 60, 255};
    paint();
    const Color dark = *colour_at(frame, {640, 360});
    EXPECT_EQ(dark.r, dark.b) << "a dark colour is greyed at its own lightness";
    // The light fill of 250 had to be brought down to 118 or less, while this darker one must come
    // out below that limit.
    EXPECT_LT(dark.r, 118);
}

TEST_F(PainterTest, LinesAndParticlesAreDrawnInWorldSpace) {
    GameObject& beam = object("Beam", {0, 0, 0});
    Line& line = engine.add_component<Line>(beam);
    line.start = {-1, 0, 0};
    line.end = {1, 0, 0};
    line.width = 0.2f;
    line.color = kRed;
    GameObject& sparks = object("Sparks", {3, 0, 0});
    ParticleEffect& fx = engine.add_component<ParticleEffect>(sparks);
    fx.color = kBlue;
    // No engine frame runs between emitting and painting, so the particles have had no time to
    // leave the emitter.
    fx.Emit(5);
    paint();
    EXPECT_EQ(colour_at(frame, {640, 360}), kRed);
    // The line is 14.4 pixels thick around y 360, so it reaches 7.2 pixels up; this probe is 14.4
    // pixels up.
    EXPECT_FALSE(colour_at(frame, {640, 360 - 0.2f * 72}));
    EXPECT_EQ(colour_at(frame, {640 + 3 * 72, 360}), kBlue) << "fresh particles sit at their emitter";
}

}  // namespace
}  // namespace korvalin
