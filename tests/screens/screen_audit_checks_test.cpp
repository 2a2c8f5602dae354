// The audit's checks on small screens made for each fault: every check
// finds its fault and stays quiet on the mended screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/media/controls.h"
#include "platform/media/shape.h"
#include "screens/screen_audit.h"

namespace korvalin::test {
namespace {

EngineConfig bare_config() {
    EngineConfig c;
    c.assets = KORVALIN_GAME_ASSETS;
    return c;
}

struct ScreenAuditChecks : ::testing::Test {
    Engine engine{bare_config()};
    Log log;
    sdl::TextMetrics metrics{log};
    ScreenAudit audit{metrics};
    InputRouter router{engine};
    GameObject* canvas = nullptr;

    ScreenAuditChecks() {
        engine.log().set_echo(false);
        log.set_echo(false);
        canvas = &engine.create_object("Canvas");
        engine.add_component<Canvas>(*canvas);
    }
    GameObject& panel(const std::string& name, Vec3 at, Vec2 size, Color fill, GameObject* parent = nullptr) {
        GameObject& o = engine.create_object(name, parent ? parent : canvas);
        o.local().position = at;
        auto& s = engine.add_component<Shape>(o);
        s.kind = "rect";
        s.size = size;
        s.fill = fill;
        engine.add_component<UiRect>(o).size = size;
        return o;
    }
    Text& label(GameObject& o, std::string text, int size, Color colour = {255, 255, 255, 255}) {
        auto& t = engine.add_component<Text>(o);
        t.text = std::move(text);
        t.fontSize = size;
        t.color = colour;
        return t;
    }
    std::vector<Finding> findings() {
        Painter painter;
        PaintedFrame frame;
        painter.paint(engine.world(), Letterbox(1280, 720), 0, router.state(), frame);
        return audit.audit(engine.world(), frame, router, "test");
    }
    static bool has(const std::vector<Finding>& f, std::string_view object, std::string_view words) {
        return std::any_of(f.begin(), f.end(), [&](const Finding& x) {
            return x.object == object && x.problem.find(words) != std::string::npos;
        });
    }
};

constexpr Color kDark{40, 40, 60, 255};
constexpr Color kLight{250, 240, 220, 255};

TEST_F(ScreenAuditChecks, AButtonUnderAPanelDrawnOverItsCentre) {
    GameObject& button = panel("Play", {0, 0, 0}, {200, 60}, kDark);
    engine.add_component<Button>(button);
    // A panel drawn over the button's middle (nearer, smaller z) that takes the tap.
    panel("Cover", {0, 0, -1}, {60, 60}, kLight);
    const auto f = findings();
    EXPECT_TRUE(has(f, "Canvas/Play", "a tap at its centre (640, 360) reaches Canvas/Cover")) << f.size();
}

// A button behind a panel's veil is out of reach, and shows it: also where
// a control of the panel lies over it. Without the veil the same screen is a fault.
TEST_F(ScreenAuditChecks, AButtonBehindAVeilIsOutOfReachAsItShows) {
    GameObject& button = panel("Play", {0, 0, 0}, {200, 60}, kDark);
    engine.add_component<Button>(button);
    GameObject& close = panel("Close", {0, 0, -2}, {40, 40}, kLight);
    engine.add_component<Button>(close);
    GameObject& veil = panel("Veil", {0, 0, -1}, {1280, 720}, {0, 0, 0, 102});
    EXPECT_FALSE(has(findings(), "Canvas/Play", "reaches"));
    veil.set_active(false);
    EXPECT_TRUE(has(findings(), "Canvas/Play", "a tap at its centre (640, 360) reaches Canvas/Close"));
}

// A button half out at the screen's top edge: a fault, unless a drag
// scrolls the content it is on (a row of a scrolling map).
TEST_F(ScreenAuditChecks, AButtonWithItsCentreOffTheScreen) {
    GameObject& map = engine.create_object("Map", canvas);
    GameObject& level = panel("Level7", {0, 370, 0}, {120, 60}, kDark, &map);
    engine.add_component<Button>(level);
    EXPECT_TRUE(has(findings(), "Canvas/Map/Level7", "its centre is off the screen"));
    GameObject& swipe = engine.create_object("Swipe", canvas);
    engine.add_component<UiRect>(swipe).size = {400, 720};
    engine.add_component<DragArea>(swipe).onDrag.push_back({map.ref(), "Scroll", "Drag", {}});
    EXPECT_FALSE(has(findings(), "Canvas/Map/Level7", "its centre is off the screen"));
}

// A guide's faint frame laid over the whole of a button takes the tap for
// it; a faint control over only a part of it takes taps meant for it.
TEST_F(ScreenAuditChecks, AGuidesFrameOverAButtonStandsInForIt) {
    GameObject& slot = panel("Slot", {0, 0, 0}, {84, 84}, kDark);
    engine.add_component<Button>(slot);
    GameObject& frame = panel("Frame", {0, 0, -1}, {100, 100}, {255, 255, 255, 32});
    engine.add_component<Button>(frame);
    EXPECT_FALSE(has(findings(), "Canvas/Slot", "reaches"));
    frame.get<Shape>()->size = {40, 40};
    frame.get<UiRect>()->size = {40, 40};
    EXPECT_TRUE(has(findings(), "Canvas/Slot", "reaches Canvas/Frame"));
}

// The control a text belongs to may draw over it (a note crossed out);
// another object drawn over it covers it.
TEST_F(ScreenAuditChecks, AnIconCrossedOutByItsOwnButton) {
    GameObject& off = panel("Off", {0, 0, 0}, {200, 80}, kDark);
    engine.add_component<Button>(off);
    GameObject& glyph = engine.create_object("Glyph", &off);
    label(glyph, "Music", 30);
    GameObject& slash = panel("Slash", {0, 0, -1}, {200, 6}, kLight, &off);
    EXPECT_FALSE(has(findings(), "Canvas/Off/Glyph", "partly covered"));
    slash.set_parent(canvas);
    EXPECT_TRUE(has(findings(), "Canvas/Off/Glyph", "partly covered by Canvas/Slash"));
}

TEST_F(ScreenAuditChecks, AButtonAloneIsReached) {
    GameObject& button = panel("Play", {0, 0, 0}, {200, 60}, kDark);
    engine.add_component<Button>(button);
    EXPECT_TRUE(findings().empty());
}

TEST_F(ScreenAuditChecks, ATextWiderThanItsBox) {
    GameObject& card = panel("Card", {0, 0, 0}, {80, 40}, kDark);
    label(card, "Comet shower", 24);
    EXPECT_TRUE(has(findings(), "Canvas/Card", "larger than its box"));
    card.get<UiRect>()->size = {260, 40};
    card.get<Shape>()->size = {260, 40};
    EXPECT_TRUE(findings().empty());
}

TEST_F(ScreenAuditChecks, ATextPartlyCoveredAndCutByTheEdge) {
    GameObject& back = panel("Back", {0, 0, 1}, {1280, 720}, kDark);
    GameObject& words = engine.create_object("Words", &back);
    label(words, "Reward 88", 30);
    panel("Wallet", {40, 0, -1}, {80, 80}, kLight);
    GameObject& edge = engine.create_object("Edge", &back);
    edge.local().position = {630, 200, 0};
    label(edge, "Off the side", 30);
    const auto f = findings();
    EXPECT_TRUE(has(f, "Canvas/Back/Words", "partly covered by Canvas/Wallet"));
    EXPECT_TRUE(has(f, "Canvas/Back/Edge", "cut by the screen's right edge"));
}

TEST_F(ScreenAuditChecks, DarkTextOnADarkSlot) {
    GameObject& slot = panel("Slot", {0, 0, 0}, {300, 60}, kDark);
    Text& t = label(slot, "Heal", 22, {70, 60, 80, 255});
    EXPECT_TRUE(has(findings(), "Canvas/Slot", "contrast"));
    t.color = kLight;
    EXPECT_TRUE(findings().empty());
}

// A text behind an open panel's veil is out of use: dimmed and partly
// covered by the panel as it may be. The same faint shade without a
// rectangle that takes the presses (a tint, not a veil) leaves it to be read.
TEST_F(ScreenAuditChecks, ATextBehindAVeilIsNotRead) {
    GameObject& back = panel("Back", {0, 0, 1}, {1280, 720}, kLight);
    GameObject& words = engine.create_object("Words", &back);
    label(words, "Reward 88", 30, {150, 140, 130, 255});
    panel("Card", {40, 0, -2}, {80, 80}, kLight);
    GameObject& veil = panel("Veil", {0, 0, -1}, {1280, 720}, {0, 0, 0, 102});
    auto f = findings();
    EXPECT_FALSE(has(f, "Canvas/Back/Words", "contrast"));
    EXPECT_FALSE(has(f, "Canvas/Back/Words", "partly covered"));
    veil.set_active(false);
    GameObject& shade = engine.create_object("Shade", canvas);
    shade.local().position = {0, 0, -1};
    auto& s = engine.add_component<Shape>(shade);
    s.kind = "rect";
    s.size = {1280, 720};
    s.fill = {0, 0, 0, 102};
    f = findings();
    EXPECT_TRUE(has(f, "Canvas/Back/Words", "contrast"));
    EXPECT_TRUE(has(f, "Canvas/Back/Words", "partly covered by Canvas/Card"));
}

TEST_F(ScreenAuditChecks, WhatATapOpensHiddenUnderWhatWasThere) {
    GameObject& page = panel("Page", {0, 0, -5}, {600, 400}, kDark);
    GameObject& shop = panel("Shop", {0, 0, 0}, {600, 400}, kLight);
    GameObject& title = engine.create_object("Title", &shop);
    title.local().position = {0, 0, -0.1f};
    label(title, "Item Upgrades", 24, kDark);
    Painter painter;
    PaintedFrame frame;
    painter.paint(engine.world(), Letterbox(1280, 720), 0, router.state(), frame);
    const GameObject* page_object = &page;
    const auto opened = [page_object](const GameObject& o) { return &o != page_object; };
    const auto f = audit.audit(engine.world(), frame, router, "test", opened);
    EXPECT_TRUE(has(f, "Canvas/Shop/Title", "hidden under Canvas/Page, which was there before it opened"));
}

}  // namespace
}  // namespace korvalin::test
