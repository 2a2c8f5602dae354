// Projectiles: the launch push along the down axis, the side rule, the
// impact effects at their places and depths, and the camera shake that a
// running shake does not restart.
#include <cmath>

#include "battle/bullet.h"
#include "platform/media/animator.h"
#include "platform/physics/body.h"
#include "shots/shots_support.h"

namespace korvalin::test {
namespace {

class BulletTest : public ShotsTest {
protected:
    // The three targets differ in their tag: Gegner, Tower and none. They have no collider here,
    // so a projectile touches them when a test forces the contact.
    BulletTest() {
        build(std::string("[") + std::string(kCamera) + R"(,
            {"name": "Enemy floor", "tag": "Gegner", "position": [6, 1, 0]},
            {"name": "Player floor", "tag": "Tower", "position": [-6, 1, 0]},
            {"name": "Plain", "position": [0, 5, 0]}])");
        frame();
    }
    Animator& camera() { return component<Animator>("Main Camera"); }
    // A projectile far from everything, so only forced contacts reach it.
    GameObject& shot(const std::string& name, Vec3 at = {0, -20, 1}) {
        GameObject& s = make(name, at);
        // Without gravity, the launch push is what moves the shot.
        s.get<Body>()->gravity_scale = 0;
        return s;
    }
};

// A rotation in degrees and the unit vector expected for it. Turning the down axis (0, -1) by r
// gives (sin r, -cos r), so 90 gives (1, 0) and 135 gives about (0.707, 0.707).
struct Launch {
    float rotation;
    Vec2 direction;
};

class BulletLaunch : public BulletTest, public ::testing::WithParamInterface<Launch> {};

TEST_P(BulletLaunch, OnePushSendsItAlongItsDownAxis) {
    GameObject& s = make("GBullet3", {0, -20, 1}, GetParam().rotation);
    const Bullet& b = *s.get<Bullet>();
    frame();
    const Vec2 v = s.get<Body>()->velocity();
    // One step's push: speed × step / mass, with the mass of a circle of radius 0.15 and density 1.
    const float mass = 3.14159265f * 0.15f * 0.15f;
    // The mass is about 0.0707, so dividing by it multiplies the push by about 14.15. The check
    // below allows a relative error of one in a thousand, which suits slow and fast projectiles
    // alike.
    const float expected = b.speed * kFrame / mass;
    EXPECT_NEAR(v.length(), expected, expected * 1e-3f);
    // Dividing by the length leaves the direction alone, so these two checks do not depend on the
    // speed.
    EXPECT_NEAR(v.x / v.length(), GetParam().direction.x, 1e-4);
    EXPECT_NEAR(v.y / v.length(), GetParam().direction.y, 1e-4);
    const Vec2 before = s.get<Body>()->velocity();
    frame();
    EXPECT_NEAR(s.get<Body>()->velocity().x, before.x, 1e-4) << "pushed once, not every step";
    EXPECT_NEAR(s.get<Body>()->velocity().y, before.y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Rotations, BulletLaunch,
                         ::testing::Values(Launch{0, {0, -1}}, Launch{90, {1, 0}}, Launch{-90, {-1, 0}},
                                           Launch{180, {0, 1}}, Launch{135, {0.70710678f, 0.70710678f}}));

struct WrongSide {
    const char* projectile;
    const char* touched;
};

class BulletWrongSide : public BulletTest, public ::testing::WithParamInterface<WrongSide> {};

// After the forced contact one more frame runs, so that a removal or an effect that came late
// would show as well.
TEST_P(BulletWrongSide, DoesNothing) {
    GameObject& s = shot(GetParam().projectile);
    frame();
    engine().physics().force_begin(s, object(GetParam().touched));
    frame();
    EXPECT_FALSE(s.destroy_pending());
    EXPECT_TRUE(world().find(GetParam().projectile));
    EXPECT_FALSE(world().find("Explosion"));
    EXPECT_FALSE(s.get<Bullet>()->ExObj);
    EXPECT_EQ(camera().state, "Idle");
}

// Bullet names act on the tag Gegner and GBullet names on Tower. Each kind is tried on the other
// side's floor and on an object with neither tag.
INSTANTIATE_TEST_SUITE_P(Sides, BulletWrongSide,
                         ::testing::Values(WrongSide{"Bullet3", "Player floor"}, WrongSide{"GBullet3", "Enemy floor"},
                                           WrongSide{"Bullet5", "Plain"}, WrongSide{"GBullet5", "Plain"}));

// What one hit must leave behind. In the cases below, the explosion lies at depth 0 for Bullet
// names and at -12.5 for GBullet names.
struct Impact {
    const char* projectile;
    const char* touched;
    float depth;              // of the explosion
    const char* splash;       // template name of the splash, or ""
    const char* shake_state;  // the camera's state after the hit
};

class BulletImpact : public BulletTest, public ::testing::WithParamInterface<Impact> {};

// The effects are read straight after the contact, before another frame. The projectile is then
// marked for destruction but still exists, so its references to the effects can be followed.
TEST_P(BulletImpact, LeavesItsEffectsShakesAndGoes) {
    const Impact& p = GetParam();
    GameObject& s = shot(p.projectile, {1, -20, 1});
    Bullet& b = *s.get<Bullet>();
    frame();
    // Taken after the frame, because the launch has already moved the shot away from where it was
    // made.
    const Vec3 at = s.position();
    engine().physics().force_begin(s, object(p.touched));

    ASSERT_TRUE(b.ExObj);
    const Vec3 ex = b.ExObj->position();
    // The shift verschiebung applies to x alone; y stays that of the projectile.
    EXPECT_FLOAT_EQ(ex.x, at.x + b.verschiebung);
    EXPECT_FLOAT_EQ(ex.y, at.y);
    EXPECT_FLOAT_EQ(ex.z, p.depth);
    EXPECT_FLOAT_EQ(b.ExObj->rotation(), 0);
    EXPECT_EQ(b.ExObj->local().scale, (Vec3{b.Scale_.x, b.Scale_.y, 0}));
    EXPECT_EQ(b.ExObj->name(), "Explosion");

    // Three references can hold a splash, one for each colour. Unset ones are skipped, and the
    // count after the loop demands exactly one splash, or none where the case has an empty name.
    const ObjectRef splashes[] = {b.YellowObj, b.BlueObj, b.GreenObj};
    int made = 0;
    for (const ObjectRef& r : splashes) {
        if (!r) continue;
        ++made;
        EXPECT_EQ(r->name(), p.splash);
        EXPECT_FLOAT_EQ(r->position().x, at.x + b.verschiebung);
        EXPECT_FLOAT_EQ(r->position().y, at.y);
        // The splash has the same depth for both sides, unlike the explosion.
        EXPECT_FLOAT_EQ(r->position().z, -12.5f);
    }
    EXPECT_EQ(made, std::string_view(p.splash).empty() ? 0 : 1);
    EXPECT_EQ(camera().state, p.shake_state);
    EXPECT_TRUE(s.destroy_pending());
    // The plain reference s must not be used once the frame has removed the object. The ObjectRef
    // can still be asked and then reads as false.
    const ObjectRef gone = s.ref();
    frame();
    EXPECT_FALSE(gone);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BulletImpact,
                         ::testing::Values(Impact{"Bullet1", "Enemy floor", 0, "", "Shake2"},  // weak: light shake
                                           Impact{"Bullet2", "Enemy floor", 0, "SplashYellow", "Shake2"},
                                           Impact{"Bullet4", "Enemy floor", 0, "", "Shake1"},
                                           Impact{"Bullet6", "Enemy floor", 0, "SplashGreen", "Shake1"},
                                           Impact{"GBullet5", "Player floor", -12.5f, "SplashBlue", "Shake1"},
                                           Impact{"GBullet7", "Player floor", -12.5f, "SplashYellow", "Shake1"},
                                           Impact{"GBullet1", "Player floor", -12.5f, "", "Shake2"}));

// The two projectiles ask for different shakes, Bullet3 for Shake1 and Bullet2 for Shake2. A
// second shake that cut in would therefore show in the state, and one left waiting would show in
// its trigger or after the first has ended.
TEST_F(BulletTest, TwoImpactsDuringOneShakeGiveOneShake) {
    GameObject& a = shot("Bullet3", {0, -20, 1});
    GameObject& b = shot("Bullet2", {3, -20, 1});
    frame();
    engine().physics().force_begin(a, object("Enemy floor"));
    ASSERT_EQ(camera().state, "Shake1");
    frame();
    engine().physics().force_begin(b, object("Enemy floor"));
    EXPECT_EQ(camera().state, "Shake1") << "a running shake is not restarted";
    EXPECT_FALSE(camera().trigger_set("2")) << "no second shake is left waiting";
    EXPECT_TRUE(b.get<Bullet>()->ExObj) << "the second impact still leaves its explosion";
    run_for(0.35);
    EXPECT_EQ(camera().state, "Idle");
    // A shake that had been queued would start in this extra time.
    run_for(0.5);
    EXPECT_EQ(camera().state, "Idle") << "the shake ended and none followed";
}

// The state must be back at Idle before the second hit. Otherwise the final Shake1 could be left
// over from the first one.
TEST_F(BulletTest, AnImpactAfterTheShakeShakesAgain) {
    GameObject& a = shot("Bullet3", {0, -20, 1});
    GameObject& b = shot("Bullet3", {3, -20, 1});
    frame();
    engine().physics().force_begin(a, object("Enemy floor"));
    run_for(0.4);
    ASSERT_EQ(camera().state, "Idle");
    engine().physics().force_begin(b, object("Enemy floor"));
    EXPECT_EQ(camera().state, "Shake1");
}

// No frame runs between the two contacts, so the second reaches a projectile that is already
// marked for destruction but still there. It must be ignored.
TEST_F(BulletTest, TouchingTwoFloorsInOneStepLeavesOneImpact) {
    build(R"([{"name": "Second enemy floor", "tag": "Gegner", "position": [6, 3, 0]}])");
    GameObject& s = shot("Bullet4");
    frame();
    engine().physics().force_begin(s, object("Enemy floor"));
    const ObjectRef first = s.get<Bullet>()->ExObj;
    engine().physics().force_begin(s, object("Second enemy floor"));
    EXPECT_EQ(s.get<Bullet>()->ExObj, first);
    // The reference check alone would miss an explosion that was made without being stored in
    // ExObj, so the world is counted too.
    int explosions = 0;
    world().for_each([&](GameObject& o) { explosions += o.name() == "Explosion"; });
    EXPECT_EQ(explosions, 1);
}

// With the camera inactive, the shake is the one part left out: the explosion and the removal of
// the projectile must not depend on it.
TEST_F(BulletTest, NoCameraMeansNoShakeButTheImpactStillHappens) {
    object("Main Camera").set_active(false);
    GameObject& s = shot("GBullet2");
    frame();
    engine().physics().force_begin(s, object("Player floor"));
    EXPECT_TRUE(s.get<Bullet>()->ExObj);
    EXPECT_TRUE(s.destroy_pending());
}

TEST_F(BulletTest, FliesIntoARealFloorAndStopsThere) {
    // A solid floor in the path: the contact comes from the physics step itself.
    build(R"([{"name": "Wall", "tag": "Gegner", "position": [4, -20, 0],
               "components": [{"type": "Collider", "size": [1, 3]}]}])");
    GameObject& s = make("Bullet3", {0, -20, 1}, 90);  // flies toward +x
    const ObjectRef ref = s.ref();
    // Both values are copied now because the projectile is destroyed during the run, and its
    // component cannot be read afterwards.
    const float verschiebung = s.get<Bullet>()->verschiebung;
    const float speed = s.get<Bullet>()->speed;
    // The watch notes where the explosion appeared, so its position can be checked after the run.
    Sightings explosions = Sightings::named("Explosion");
    watch(explosions);
    run_for(1.0);
    EXPECT_FALSE(ref);
    ASSERT_EQ(explosions.count(), 1u);
    // The projectile (radius 0.15) meets the wall's face at x = 3.5; the touch
    // is reported up to two steps after the shapes first overlap, and the
    // effect sits verschiebung further on.
    const float step = speed * kFrame / (3.14159265f * 0.15f * 0.15f) * kFrame;  // travel per step
    // Taking the shift off again gives the projectile's centre at the impact. At first touch that
    // is 3.5 - 0.15 = 3.35, the lower bound below.
    const float centre = explosions.positions[0].x - verschiebung;
    EXPECT_GE(centre, 3.35f - 0.01f);
    EXPECT_LE(centre, 3.35f + 2 * step);
    EXPECT_NEAR(explosions.positions[0].y, -20, 1e-3);
}

}  // namespace
}  // namespace korvalin::test
