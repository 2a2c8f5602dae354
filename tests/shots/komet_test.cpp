// Comets: the fall at (Direction, -25), the side rule, the comet shake and
// the explosion at the comet's place.
#include "battle/komet.h"
#include "battle/meteorit.h"
#include "platform/media/animator.h"
#include "platform/physics/body.h"
#include "shots/shots_support.h"

namespace korvalin::test {
namespace {

class KometTest : public ShotsTest {
protected:
    // The two floors have tags but no colliders, so a comet can touch them only through a forced
    // contact. The frame lets the level start before a test adds its comet.
    KometTest() {
        build(std::string("[") + std::string(kCamera) + R"(,
            {"name": "Enemy floor", "tag": "Gegner", "position": [6, 1, 0]},
            {"name": "Player floor", "tag": "Tower", "position": [-6, 1, 0]}])");
        frame();
    }
    Animator& camera() { return component<Animator>("Main Camera"); }
};

TEST_F(KometTest, FallsAtItsSpeedAndDrift) {
    for (const char* name : {"Komet", "Meteor"}) {
        GameObject& c = make(name, {0, 40, 0});
        // The drift is read from the comet itself, since it differs between the two templates. One
        // frame then has to pass before the velocity is set.
        const float drift = c.get<Meteorit>()->Direction;
        frame();
        const Vec2 v = c.get<Body>()->velocity();
        EXPECT_NEAR(v.x, drift, 1e-4) << name;
        // Gravity has acted for one step on top of the set speed.
        EXPECT_NEAR(v.y, -25 - 9.81f * kFrame, 1e-3) << name;
    }
    // The enemy floor stands at x = 6 and the player's at x = -6, so a positive drift leads to the
    // enemy.
    EXPECT_GT(make("Komet", {0, 40, 0}).get<Meteorit>()->Direction, 0) << "the player's comets drift toward the enemy";
    EXPECT_LT(make("Meteor", {0, 40, 0}).get<Meteorit>()->Direction, 0);
}

struct CometContact {
    const char* comet;
    const char* touched;
    bool hits;
};

class KometContact : public KometTest, public ::testing::WithParamInterface<CometContact> {};

TEST_P(KometContact, ActsOnlyOnTheOtherSide) {
    GameObject& c = make(GetParam().comet, {0, -30, 0});
    c.get<Body>()->gravity_scale = 0;
    Komet& k = *c.get<Komet>();
    frame();
    // The frame above has set the fall speed. Clearing it, with gravity off, keeps the comet in
    // place so that the explosion's position can be compared exactly.
    c.get<Body>()->set_velocity({0, 0});
    const Vec3 at = c.position();
    engine().physics().force_begin(c, object(GetParam().touched));
    // On its own side the comet must leave no trace: no explosion, no removal and no camera shake.
    if (!GetParam().hits) {
        EXPECT_FALSE(k.ExObj);
        EXPECT_FALSE(c.destroy_pending());
        EXPECT_EQ(camera().state, "Idle");
        return;
    }
    EXPECT_EQ(camera().state, "Shake3");
    ASSERT_TRUE(k.ExObj);
    EXPECT_EQ(k.ExObj->position(), (Vec3{at.x, at.y, 0}));
    EXPECT_EQ(k.ExObj->local().scale, (Vec3{k.Scale_.x, k.Scale_.y, 0}));
    EXPECT_TRUE(c.destroy_pending());
}

INSTANTIATE_TEST_SUITE_P(
    Sides, KometContact,
    ::testing::Values(CometContact{"Komet", "Enemy floor", true}, CometContact{"Komet", "Player floor", false},
                      CometContact{"Meteor", "Player floor", true}, CometContact{"Meteor", "Enemy floor", false}));

TEST_F(KometTest, TheCometShakeComesEvenDuringAnotherShake) {
    // The camera is already in another shake state here, so the test fails if the comet's shake
    // waits for "Idle".
    camera().SetTrigger("1");
    ASSERT_EQ(camera().state, "Shake1");
    GameObject& c = make("Komet", {0, -30, 0});
    frame();
    engine().physics().force_begin(c, object("Enemy floor"));
    EXPECT_EQ(camera().state, "Shake3");
}

TEST_F(KometTest, FindsTheCameraAtCreation) {
    GameObject& c = make("Komet", {0, -30, 0});
    // No frame has run since make(), so the link must be set during creation and not at the first
    // update.
    EXPECT_EQ(c.get<Komet>()->animCam.get(), &camera());
}

TEST_F(KometTest, FallsOntoARealFloor) {
    build(
        R"([{"name": "Roof", "tag": "Gegner", "position": [0, 0, 0], "components": [{"type": "Collider", "size": [8, 1]}]}])");
    // The fall of about 9 units at 25 per second takes under 0.4 s, well inside the limit of 2 s.
    GameObject& c = make("Komet", {0, 10, 0});
    const ObjectRef ref = c.ref();
    Sightings explosions = Sightings::named("Explosion");
    watch(explosions);
    while (ref && now() < 2) frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(camera().state, "Shake3");
    ASSERT_EQ(explosions.count(), 1u);
    // The comet (radius 0.35) meets the roof's top at y = 0.5; it falls 25/60 per step
    // and the touch is reported up to two steps after the shapes first overlap.
    EXPECT_LE(explosions.positions[0].y, 0.85f + 0.05f);
    // The centre is at 0.5 + 0.35 = 0.85 on first touch. Two steps at 26 per second add up to
    // about 0.87, so the explosion may lie as low as about -0.02.
    EXPECT_GE(explosions.positions[0].y, 0.85f - 2 * 26.0f / 60);
}

}  // namespace
}  // namespace korvalin::test
