// The gift attack: the thrower releases one gift 0.2 s after its creation
// above its throwing point, and the gift flies off along its right axis.
#include "battle/geschenkangriff.h"
#include "platform/physics/body.h"
#include "shots/shots_support.h"

namespace korvalin::test {
namespace {

using GiftTest = ShotsTest;

TEST_F(GiftTest, TheThrowerReleasesOneGiftAfterAFifthOfASecond) {
    frame();
    const double created = now();
    GameObject& thrower = make("Geschenkangriff", {-6, 8, 0});
    // The item bar turns the throwing arm toward the tapped floor.
    GameObject& arm = *thrower.find_child("Winkel");
    arm.set_rotation(30);
    Sightings gifts = Sightings::named("Geschenk");
    watch(gifts);
    run_for(0.15);
    EXPECT_EQ(gifts.count(), 0u);
    run_for(0.1);
    ASSERT_EQ(gifts.count(), 1u);
    EXPECT_NEAR(gifts.times[0] - created, 0.2, kFrameSlack);
    const GameObject& point = *thrower.find_child("Winkel/FirePoint");
    EXPECT_FLOAT_EQ(gifts.positions[0].x, point.position().x);
    EXPECT_FLOAT_EQ(gifts.positions[0].y, point.position().y + 0.5f);
    EXPECT_FLOAT_EQ(gifts.positions[0].z, -10);
    EXPECT_NEAR(gifts.rotations[0], 30, 1e-4);
    run_for(1.5);
    EXPECT_EQ(gifts.count(), 1u) << "one gift per thrower";
}

TEST_F(GiftTest, TheGiftFliesAlongItsRightAxis) {
    for (float rotation : {0.0f, 45.0f, 150.0f}) {
        GameObject& gift = make("Geschenk", {0, 50, 0}, rotation);
        gift.get<Body>()->gravity_scale = 0;
        frame();
        const Vec2 v = gift.get<Body>()->velocity();
        const Vec2 right = rotate({1, 0}, rotation);
        EXPECT_NEAR(v.x / v.length(), right.x, 1e-4) << rotation;
        EXPECT_NEAR(v.y / v.length(), right.y, 1e-4) << rotation;
        // speed × step / mass, for a 0.5 × 0.5 box of density 1.
        EXPECT_NEAR(v.length(), static_cast<float>(gift.get<Geschenkangriff>()->speed) * kFrame / 0.25f, 1e-2)
            << rotation;
    }
}

TEST_F(GiftTest, TheGiftsHitAreaCarriesTheGiftTagAndLandsOnAFloor) {
    build(
        R"([{"name": "Floor", "tag": "Gegner", "position": [0, 0, 0], "components": [{"type": "Collider", "size": [3, 1]}]}])");
    GameObject& gift = make("Geschenk", {0, 3, 0}, -90);
    EXPECT_EQ(gift.find_child("Hit")->tag(), "Geschenk");
    run_for(1.0);
    EXPECT_NEAR(gift.position().y, 0.5f + 0.25f, 0.05f) << "it rests on the floor's top";
    EXPECT_TRUE(engine().physics().touching(*gift.find_child("Hit"), object("Floor")));
}

}  // namespace
}  // namespace korvalin::test
