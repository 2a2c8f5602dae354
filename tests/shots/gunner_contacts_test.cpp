// Freeze and current contacts of the enemy gunner: a freeze holds its shots
// and flashes but not its rhythm or its aim; each current multiplies the
// interval by four, and the last to leave restores the interval before the first.
#include <cmath>

#include "shots/gunner_support.h"

namespace korvalin::test {
namespace {

TEST_F(GunnerTest, AFrozenGunnerKeepsItsRhythmButFiresNothing) {
    level(0, {});
    run_until(kFirstShot + 0.3);
    ASSERT_EQ(shots.count(), 1u);
    // A freeze effect lying on the gunner for 3 s, touching it by physics.
    GameObject& freeze = make("FreezeEffect", object("Waffe").position());
    const ObjectRef freeze_ref = freeze.ref();
    run_for(0.1);
    ASSERT_TRUE(engine().physics().touching(freeze, object("Waffe")));
    EXPECT_FALSE(gunner().Shootbool);

    // While frozen it still aims: a re-pick turns it toward the moved floor.
    floor(1).set_position({-7, -4, 0});
    gunner().Check2();
    const float expected = std::atan2(-4.0f - 2.0f, -7.0f - 7.0f) * 57.29578f;
    EXPECT_NEAR(object("Waffe").find_child("Drehteil")->rotation(), expected, 1e-3);

    while (freeze_ref) frame();
    const double thawed = now();
    EXPECT_TRUE(gunner().Shootbool);
    const std::size_t before = shots.count();
    EXPECT_EQ(before, 1u) << "no projectile while frozen";
    EXPECT_EQ(flashes.count(), 1u) << "no muzzle flash while frozen";
    // Shots resume at the first cycle after the thaw, on the old rhythm.
    run_for(1.0);
    ASSERT_EQ(shots.count(), 2u);
    const double phase = std::fmod(shots.times[1] - kFirstShot, kInterval);
    EXPECT_TRUE(phase < kFrameSlack || phase > kInterval - kFrameSlack) << shots.times[1];
    EXPECT_GT(shots.times[1], thawed);
    EXPECT_EQ(flashes.count(), 2u);
}

TEST_F(GunnerTest, TheEndOfAnyFreezeContactUnfreezes) {
    level(0, {});
    frame();
    GameObject& a = make("FreezeEffect", {50, 50, 0});
    GameObject& b = make("FreezeEffect", {60, 50, 0});
    engine().physics().force_begin(object("Waffe"), a);
    engine().physics().force_begin(object("Waffe"), b);
    EXPECT_FALSE(gunner().Shootbool);
    engine().physics().force_end(object("Waffe"), a);
    EXPECT_TRUE(gunner().Shootbool) << "one flag, no count";
}

struct Order {
    bool first_leaves_first;
};

class GunnerCurrents : public GunnerTest, public ::testing::WithParamInterface<Order> {};

TEST_P(GunnerCurrents, TwoCurrentsGiveFourThenSixteenThenExactlyTheOriginal) {
    level(0, {});
    frame();
    gunner().Shoottime = 0.7f;
    const float original = gunner().Shoottime;
    GameObject& waffe = object("Waffe");
    GameObject& first = make("Current", {50, 50, 0});
    GameObject& second = make("Current", {60, 50, 0});

    engine().physics().force_begin(waffe, first);
    EXPECT_FLOAT_EQ(gunner().Shoottime, original * 4);
    EXPECT_EQ(gunner().Blitz, 1);
    engine().physics().force_begin(waffe, second);
    EXPECT_FLOAT_EQ(gunner().Shoottime, original * 16);
    EXPECT_EQ(gunner().Blitz, 2);

    engine().physics().force_end(waffe, GetParam().first_leaves_first ? first : second);
    EXPECT_EQ(gunner().Blitz, 1);
    EXPECT_FLOAT_EQ(gunner().Shoottime, original * 16) << "still slowed while one current touches";
    engine().physics().force_end(waffe, GetParam().first_leaves_first ? second : first);
    EXPECT_EQ(gunner().Blitz, 0);
    EXPECT_EQ(gunner().Shoottime, original) << "exactly the interval before the first current";
    EXPECT_EQ(gunner().Shoottime2, 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, GunnerCurrents, ::testing::Values(Order{true}, Order{false}), [](const auto& p) {
    return std::string(p.param.first_leaves_first ? "FirstInFirstOut" : "LastInFirstOut");
});

TEST_F(GunnerTest, ACurrentSlowsFromTheNextWait) {
    level(0, {});
    run_until(kFirstShot + 0.3);
    ASSERT_EQ(shots.count(), 1u);
    // A current lying on the gunner by physics for its 4 s lifetime.
    GameObject& current = make("Current", object("Waffe").position());
    const ObjectRef current_ref = current.ref();
    run_for(0.1);
    EXPECT_FLOAT_EQ(gunner().Shoottime, 4 * kInterval);
    // The wait already running ends on time; the one after it is four times longer.
    run_until(kFirstShot + kInterval + 0.1);
    ASSERT_EQ(shots.count(), 2u);
    EXPECT_NEAR(shots.times[1], kFirstShot + kInterval, kFrameSlack);
    while (current_ref) frame();
    EXPECT_FLOAT_EQ(gunner().Shoottime, kInterval);
    run_until(kFirstShot + kInterval + 4 * kInterval + 0.1);
    ASSERT_EQ(shots.count(), 3u);
    EXPECT_NEAR(shots.times[2], kFirstShot + kInterval + 4 * kInterval, kFrameSlack);
}

}  // namespace
}  // namespace korvalin::test
