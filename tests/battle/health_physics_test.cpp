// A player's floor shot apart by real projectiles: each flies by physics
// through the floor, the trigger contact applies its damage, and the floor
// goes through all five damage stages to its destruction.
#include <gtest/gtest.h>

#include <vector>

#include "battle/health_fixture.h"
#include "platform/physics/body.h"

namespace korvalin::test {
namespace {

using HealthPhysicsTest = HealthFixture;

TEST_F(HealthPhysicsTest, GunnerShotsTakeAFloorThroughEveryStageToDestruction) {
    start();
    const ObjectRef floor_ref = player_floor().ref();
    Health& h = player();
    const Vec3 at = player_floor().position();
    const auto shot = engine().assets().template_blueprint("ShotGBullet3");

    std::vector<int> pictures{shown_picture(h)};
    int shots = 0;
    while (floor_ref && shots < 40) {
        // Launched from the left at the floor's height, flying right through it.
        GameObject& bullet = engine().instantiate(*shot, {at.x - 4, at.y, -10}, 0);
        bullet.get<Body>()->set_velocity({12, 0});
        ++shots;
        const float before = h.Leben;
        for (int frame = 0; frame < 60 && floor_ref && h.Leben == before; ++frame) engine().frame(kFrame);
        if (!floor_ref) break;
        ASSERT_FLOAT_EQ(h.Leben, before - 3) << "shot " << shots << " did not reach the floor";
        if (shown_picture(h) != pictures.back()) pictures.push_back(shown_picture(h));
        run_for(0.5);  // let the shot fly on, clear of the floor
    }
    EXPECT_FALSE(floor_ref) << "the floor stands after " << shots << " shots";
    EXPECT_EQ(shots, 17) << "50 hit points at 3 a shot";
    EXPECT_EQ(pictures, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_NE(engine().world().find("Debris"), nullptr);
}

TEST_F(HealthPhysicsTest, AShotCountsOnceAsItPassesThrough) {
    start();
    Health& h = player();
    const Vec3 at = player_floor().position();
    GameObject& bullet = engine().instantiate(*engine().assets().template_blueprint("ShotGBullet4"),
                                              {at.x - 4, at.y, -10}, 0);
    bullet.get<Body>()->set_velocity({12, 0});
    run_for(2);
    EXPECT_GT(bullet.position().x, at.x + 4) << "the shot flew through";
    EXPECT_FLOAT_EQ(h.Leben, 47);
}

TEST_F(HealthPhysicsTest, AnAttachedShieldPlacedOnTheFloorBlocksShots) {
    start();
    Health& h = player();
    const Vec3 at = player_floor().position();
    GameObject& shield = engine().instantiate(*engine().assets().template_blueprint("ItemShield"), {at.x, at.y, -15}, 0,
                                              &player_floor());
    engine().frame(kFrame);  // the overlap begins at the next physics step
    EXPECT_FALSE(h.BulletDamage);
    GameObject& bullet = engine().instantiate(*engine().assets().template_blueprint("ShotGBullet4"),
                                              {at.x - 4, at.y, -10}, 0);
    bullet.get<Body>()->set_velocity({12, 0});
    run_for(1);
    EXPECT_FLOAT_EQ(h.Leben, 50);
    engine().world().destroy(shield);
    engine().frame(kFrame);
    EXPECT_TRUE(h.BulletDamage) << "destroying the shield ends its contact";
}

}  // namespace
}  // namespace korvalin::test
