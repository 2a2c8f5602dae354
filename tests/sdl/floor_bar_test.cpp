// A floor's hit-point bar as a level draws it: hidden until the floor is hit,
// then shown over the floor, its green fill as wide as the hit points left.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/health.h"
#include "platform/sdl/painter.h"
#include "support/routed_taps.h"

namespace korvalin {
namespace {

constexpr Color kBarFill{0x5f, 0xd3, 0x5a, 255};

struct FloorBarTest : test::RoutedTaps {
    FloorBarTest() : RoutedTaps("korvalin-floor-bar", KORVALIN_GAME_ASSETS) {}
    // The width in pixels of the bar fill's drawn triangles (0: none drawn).
    float fill_width() {
        Painter painter;
        PaintedFrame frame;
        painter.paint(game.engine().world(), Letterbox(1280, 720), game.engine().time().real, ControlState{}, frame);
        float x0 = 1e9f, x1 = -1e9f;
        for (const DrawVertex& v : frame.vertices)
            if (v.color == kBarFill) x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        return x1 > x0 ? x1 - x0 : 0;
    }
};

TEST_F(FloorBarTest, AHitShowsTheBarForThreeSecondsWithTheHitPointsLeft) {
    game.engine().scenes().load_now("Level3");
    run(0.1);
    EXPECT_EQ(fill_width(), 0) << "no floor has been hit yet";

    GameObject* floor = game.engine().world().find("TurmGegner/GegnerTurm1");
    ASSERT_NE(floor, nullptr);
    auto* health = floor->get<Health>();
    GameObject& gift = game.engine().create_object("Gift");
    gift.set_tag("Geschenk");
    const float full = health->Leben_;
    health->OnTriggerEnter(gift);  // 20 hit points
    const float first = fill_width();
    ASSERT_GT(first, 0) << "the hit floor's bar is not drawn";

    health->OnTriggerEnter(gift);
    const float second = fill_width();
    // The fill shrinks by the share of hit points lost (corners round it a little).
    EXPECT_NEAR(second / first, (full - 40) / (full - 20), 0.05);

    run(3.2);
    EXPECT_EQ(fill_width(), 0) << "the bar hides 3 seconds after the last hit";
}

}  // namespace
}  // namespace korvalin
