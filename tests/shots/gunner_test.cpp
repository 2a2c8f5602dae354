// The enemy gunner's targets, aim and shooting rhythm: the draws from 1 to
// Tuerme + 1, the aim by atan2, the first waits, the loss of a target, the
// target-change routine, Check, Stop and Start_, and the data it needs.
#include <cmath>

#include "shots/gunner_support.h"

namespace korvalin::test {
namespace {

// The parameter goes to level() as the saved floor count. level() writes the key only for values
// of zero or more, so -1 runs the same checks with no key stored.
class GunnerWithoutExtraFloors : public GunnerTest, public ::testing::WithParamInterface<int> {};

TEST_P(GunnerWithoutExtraFloors, AimsAtTheGroundFloorOnly) {
    level(GetParam(), {});
    engine().random().clear_queue();  // from here on the real source draws
    bool checked = false;
    for (int i = 0; i < 60 * 60; ++i) {  // a minute, with several target changes
        frame();
        // Target_ stays 0 until the first draw, so the number is checked only once something has
        // been drawn.
        if (gunner().Target_ != 0) {
            ASSERT_EQ(gunner().Target_, 1);
        }
        if (!target()) continue;  // drawn, not yet looked up
        ASSERT_EQ(target(), &floor(1));
        // Without this flag the test would also pass if the gunner never aimed, because frames
        // without a target skip the checks above.
        checked = true;
    }
    EXPECT_TRUE(checked);
    EXPECT_EQ(gunner().Tuerme, 0);
    EXPECT_GT(shots.count(), 50u);
}

// -1: the key is missing.
INSTANTIATE_TEST_SUITE_P(Etagen, GunnerWithoutExtraFloors, ::testing::Values(-1, 0));

// With 2 saved, Tuerme is 2 and the bounds 1 to Tuerme + 1 reach 3, the highest floor the fixture
// builds.
TEST_F(GunnerTest, DrawsReachTheTopFloorOfTheSavedTower) {
    level(2, {3, 3});  // the first draw and the re-pick right after the first aim
    // The first draw comes 0.66 s after scene start and its look-up 0.5 s later. The extra 0.01 s
    // makes sure the frame of the look-up has run.
    run_until(kStart + 0.66 + 0.5 + 0.01);
    EXPECT_EQ(gunner().Tuerme, 2);
    EXPECT_EQ(gunner().Target_, 3);
    EXPECT_EQ(target(), &floor(3));
    EXPECT_FALSE(engine().random().take_error()) << "a draw of 3 fits the bounds 1 to Tuerme + 1";
}

TEST_F(GunnerTest, TheIntervalIsJitteredOnceAtSceneStart) {
    for (const double draw : {0.75, 1.2, 0.9}) {
        SCOPED_TRACE(draw);
        // Each round builds objects with the same names, so the last round's gunner must be gone
        // or the look-up by name could find it. The frame lets the destruction finish before the
        // next build.
        world().for_each([&](GameObject& o) { world().destroy(o); });
        frame();
        // The queue is used in order: the interval jitter first, then the target-change delay.
        // With a Shoottime of 1 in the data, 0.75 and 1.2 are the two ends of the jitter range,
        // and 0.9 lies inside it.
        engine().random().queue(draw);
        engine().random().queue(29);
        build("[" + std::string(kFloors) + "," + gunner_json(false) + "]");
        frame();
        EXPECT_FLOAT_EQ(gunner().Shoottime, static_cast<float>(draw));
        EXPECT_FALSE(engine().random().take_error()) << "drawn from Shoottime - 0.25 to Shoottime + 0.2";
        // Three seconds cover the first waits and at least one full shooting cycle, so a second
        // jitter in the cycle would show up here.
        run_for(3);
        EXPECT_FLOAT_EQ(gunner().Shoottime, static_cast<float>(draw)) << "jittered only once";
    }
}

// The angle is atan2 of the offset from the gunner, in degrees. For the target (-3, -8) the offset
// from (7, 2) is (-10, -10), which gives -135; for (-7, 2) it is (-14, 0), which gives 180.
struct AimCase {
    Vec3 target;
    float degrees;
};

class GunnerAim : public GunnerTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(GunnerAim, TurnsByAtan2InDegrees) {
    level(0, {}, /*laser=*/true);
    // The floor moves before the gunner's first look-up, so the first aim already uses the new
    // place.
    floor(1).set_position(GetParam().target);
    run_until(kStart + 0.66 + 0.5 + 0.01);
    ASSERT_EQ(target(), &floor(1));
    const GameObject& turning = *object("Waffe").find_child("Drehteil");
    EXPECT_NEAR(turning.rotation(), GetParam().degrees, 1e-3);

    // The beam runs from the muzzle to just below the target's centre, at depth 175.
    const Line& beam = component<Line>("Beam");
    // The muzzle is a child of the turning part and moves with it, so its position has to be read
    // after the aim.
    const Vec3 muzzle = object("Waffe").find_child("Drehteil/FirePoint")->position();
    EXPECT_FLOAT_EQ(beam.start.x, muzzle.x);
    EXPECT_FLOAT_EQ(beam.start.y, muzzle.y);
    EXPECT_FLOAT_EQ(beam.start.z, 175);
    EXPECT_FLOAT_EQ(beam.end.x, GetParam().target.x);
    EXPECT_FLOAT_EQ(beam.end.y, GetParam().target.y - 0.2f);
    EXPECT_FLOAT_EQ(beam.end.z, 175);
    EXPECT_TRUE(object("Beam").active_self());
}

// The gunner stands at (7, 2).
INSTANTIATE_TEST_SUITE_P(Targets, GunnerAim,
                         ::testing::Values(AimCase{{-7, 2, 0}, 180}, AimCase{{-3, -8, 0}, -135}, AimCase{{7, 9, 0}, 90},
                                           AimCase{{12, 2 + 5 * std::sqrt(3.0f), 0}, 60}, AimCase{{7, -1, 0}, -90}));

TEST_F(GunnerTest, FiresAfterTheFirstWaitsAndThenAtEveryInterval) {
    level(0, {});
    run_until(kFirstShot + 3.5);
    // Shots are due 0, 1, 2 and 3 s after the first one, so a window of 3.5 s holds exactly four
    // and ends half an interval away from the next.
    ASSERT_EQ(shots.count(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(shots.times[i], kFirstShot + static_cast<double>(i), kFrameSlack) << i;
    // Projectile and flash leave the muzzle with its rotation, at depths 1 and -5.
    const GameObject& muzzle = *object("Waffe").find_child("Drehteil/FirePoint");
    // The muzzle is read now but compared with the first shot. This holds because the aim does not
    // move in between: with no extra floors each draw gives floor 1, and that floor stands still.
    EXPECT_FLOAT_EQ(shots.positions[0].x, muzzle.position().x);
    EXPECT_FLOAT_EQ(shots.positions[0].y, muzzle.position().y);
    EXPECT_FLOAT_EQ(shots.positions[0].z, 1);
    EXPECT_NEAR(shots.rotations[0], muzzle.rotation(), 1e-4);
    ASSERT_EQ(flashes.count(), 4u);
    EXPECT_FLOAT_EQ(flashes.positions[0].z, -5);
    EXPECT_NEAR(flashes.rotations[0], muzzle.rotation(), 1e-4);
    // The tolerance is far below one frame, so flash and projectile must appear in the same frame.
    EXPECT_NEAR(flashes.times[0], shots.times[0], 1e-9);
}

TEST_F(GunnerTest, AShotLeavesTowardItsTarget) {
    level(0, {});
    run_until(kFirstShot + 0.1);
    ASSERT_EQ(shots.count(), 1u);
    const GameObject& shot = *shots.objects[0];
    const Vec3 from = shots.positions[0];
    const Vec3 to = floor(1).position();
    const Vec3 now_at = shot.position();
    // Still on the straight line from the muzzle to the floor, and moving along it.
    const float cross = (to.x - from.x) * (now_at.y - from.y) - (to.y - from.y) * (now_at.x - from.x);
    // The cross product of the lines muzzle to floor and muzzle to shot is zero when the shot lies
    // on that line, but it is also zero behind the muzzle. The next check settles the direction:
    // the floor is to the left, so x must have dropped.
    EXPECT_NEAR(cross, 0, 1e-2);
    EXPECT_LT(now_at.x, from.x - 0.5f);
}

TEST_F(GunnerTest, ALaserGunnerShowsItsBeamAndFiresWithoutFlash) {
    level(0, {}, /*laser=*/true);
    // This stops 0.1 s before the first look-up. Until then the gunner has no target, so the beam
    // stays hidden.
    run_until(kStart + 0.66 + 0.4);
    EXPECT_FALSE(object("Beam").active_self());
    run_until(kFirstShot + 1.5);
    EXPECT_TRUE(object("Beam").active_self());
    EXPECT_EQ(shots.count(), 2u);
    EXPECT_EQ(flashes.count(), 0u);
}

struct Loss {
    const char* how;
};

class GunnerLosesItsTarget : public GunnerTest, public ::testing::WithParamInterface<Loss> {};

// Both ways leave one floor named "Tower 1" to find. In the renamed case the old target still
// exists, so this also shows that a target counts as lost once its name has changed.
TEST_P(GunnerLosesItsTarget, StopsAtTheNextCycleAndFiresAtANewTargetLater) {
    // Two floors; the gunner aims at the top one.
    level(1, {2, 2});
    run_until(kFirstShot + 0.3);
    ASSERT_EQ(shots.count(), 1u);
    ASSERT_EQ(target(), &floor(2));
    GameObject& lost = floor(2);
    const double lost_at = now();
    if (std::string_view(GetParam().how) == "destroyed") {
        // The ground floor must go before the rename, since floor(1) looks it up by name and two
        // objects would then answer to "Tower 1".
        world().destroy(lost);
    } else {
        // The ground floor falls and the top floor moves down into its name.
        world().destroy(floor(1));
        lost.set_name("Tower 1");
    }
    const double next_cycle = kFirstShot + kInterval;
    run_until(next_cycle + 0.3);
    EXPECT_EQ(shots.count_between(lost_at, next_cycle + 0.3), 0u) << "no shot at the cycle that finds the target gone";
    // The lost target lowers the count from 1 to 0, which narrows the bounds of the next draw to 1
    // to 1. The new target can therefore only be "Tower 1", without a rigged draw.
    EXPECT_EQ(gunner().Tuerme, 0);
    // 0.66 s later it draws "Tower 1", and fires one interval after that.
    const double new_shot = next_cycle + 0.66 + kInterval;
    // The count is checked shortly before and shortly after the expected time, so a shot that
    // comes too early fails as well as one that is late or missing.
    run_until(new_shot - 2 * kFrameSlack);
    EXPECT_EQ(shots.count(), 1u);
    ASSERT_NE(target(), nullptr);
    EXPECT_EQ(target()->name(), "Tower 1");
    run_until(new_shot + kFrameSlack);
    ASSERT_EQ(shots.count(), 2u);
    EXPECT_NEAR(shots.times[1], new_shot, kFrameSlack);
    EXPECT_FALSE(engine().random().take_error());
}

INSTANTIATE_TEST_SUITE_P(Ways, GunnerLosesItsTarget, ::testing::Values(Loss{"destroyed"}, Loss{"renamed"}),
                         [](const auto& p) { return std::string(p.param.how); });

TEST_F(GunnerTest, WithNoFloorLeftItKeepsItsAimHidesItsBeamAndHoldsFire) {
    level(0, {}, /*laser=*/true);
    run_until(kFirstShot + 0.3);
    ASSERT_EQ(shots.count(), 1u);
    // The angle is kept before the floors go, to show later that losing the target does not turn
    // the gunner back to a rest position.
    const float aim = object("Waffe").find_child("Drehteil")->rotation();
    for (int n = 1; n <= 3; ++n) world().destroy(floor(n));
    // Twenty seconds stay below the queued change delay of 29 s, so the result comes from the
    // shooting routine alone.
    run_for(20);
    EXPECT_EQ(shots.count(), 1u);
    EXPECT_EQ(target(), nullptr);
    EXPECT_FALSE(object("Beam").active_self());
    EXPECT_FLOAT_EQ(object("Waffe").find_child("Drehteil")->rotation(), aim);
    EXPECT_LT(gunner().Tuerme, 0) << "every lost target and failed draw lowers the count";
}

TEST_F(GunnerTest, TheTargetChangeRedirectsTheNextShot) {
    // The change routine waits 5 s, then draws floor 2.
    store().WriteInt(keys::Etagen, 2);
    // In order of use: the interval, the first change delay of 5 s, floor 1 for the first draw,
    // floor 1 for the re-pick after the first aim, floor 2 for the target change, and 29 for the
    // next delay. level() is not used here because it queues 29 as the first delay.
    queue({kInterval, 5, 1, 1, 2, 29});
    build("[" + std::string(kCamera) + "," + std::string(kFloors) + "," + gunner_json(false) + "]");
    watch(shots);
    run_until(kStart + 5 - 0.1);
    EXPECT_EQ(target(), &floor(1));
    EXPECT_EQ(gunner().Wait_, 5);
    run_until(kStart + 5 + 0.1);
    EXPECT_EQ(target(), &floor(2));
    // 57.29578 turns radians into degrees. Floor 2 lies at (-7, 2.1), so the offset is (-14, 0.1)
    // and the angle about 179.6.
    const float expected = std::atan2(floor(2).position().y - 2, floor(2).position().x - 7) * 57.29578f;
    EXPECT_NEAR(object("Waffe").find_child("Drehteil")->rotation(), expected, 1e-3);
    EXPECT_EQ(gunner().Wait_, 29) << "and draws its next delay";
    const std::size_t before = shots.count();
    // Shots fall at about 2.18 s and each second after, so the next is due at about 5.18 s. That
    // is just after the change, and one second holds exactly that shot.
    run_for(1.0);
    ASSERT_EQ(shots.count(), before + 1);
    EXPECT_EQ(gunner().Target_, 2);
    EXPECT_FALSE(engine().random().take_error()) << "delays are drawn from 5 to 29";
}

TEST_F(GunnerTest, CheckReaimsAtOnceAndRestartsShooting) {
    level(2, {3, 3});
    run_until(kFirstShot + 0.3);
    ASSERT_EQ(target(), &floor(3));
    ASSERT_EQ(shots.count(), 1u);
    queue({1, 1});  // Check's draw, then the new shooting routine's first draw
    const double called = now();
    gunner().Check();
    // Check needs no half-second look-up: the queued 1 has become the target by the time the call
    // returns.
    EXPECT_EQ(target(), &floor(1)) << "the target is taken at once";
    // The old rhythm is gone; 0.6 s to re-aim, then a new routine: 0.66 + 0.5 + one interval.
    const double restart = called + 0.6 + 0.66 + 0.5 + kInterval;
    // On the old rhythm a shot would come about 0.7 s after the call. The count still being 1
    // shortly before the restart, 2.76 s after the call, shows that the old routine has ended.
    run_until(restart - 2 * kFrameSlack);
    EXPECT_EQ(shots.count(), 1u);
    run_until(restart + kFrameSlack);
    ASSERT_EQ(shots.count(), 2u);
    EXPECT_NEAR(shots.times[1], restart, kFrameSlack);
}

TEST_F(GunnerTest, StopThenStartRestartsAfterTheFirstWaitsPlusOneInterval) {
    // The change routine wakes at 5 s, while the gunner is stopped, and ends.
    store().WriteInt(keys::Etagen, 0);
    // The short delay of 5 s is on purpose: the change routine has to wake between Stop and
    // Start_, which the run to 6 s below makes sure of.
    queue({kInterval, 5});
    build("[" + std::string(kCamera) + "," + std::string(kFloors) + "," + gunner_json(false) + "]");
    watch(shots);
    run_until(kFirstShot + 0.3);
    ASSERT_EQ(shots.count(), 1u);
    gunner().Stop();
    EXPECT_FALSE(gunner().Ja);
    run_until(6);
    EXPECT_EQ(shots.count(), 1u);
    gunner().Wait_ = -1;  // a redraw of the change delay would overwrite it
    const double started = now();
    gunner().Start_();
    EXPECT_TRUE(gunner().Ja);
    const double restart = started + 0.66 + 0.5 + kInterval;
    run_until(restart - 2 * kFrameSlack);
    EXPECT_EQ(shots.count(), 1u);
    run_until(restart + 3.5);
    // One shot came before Stop, and the restart adds four, at 0, 1, 2 and 3 s after its first.
    ASSERT_EQ(shots.count(), 5u);
    EXPECT_NEAR(shots.times[1], restart, kFrameSlack);
    // Forty seconds exceed the longest change delay of 29 s, so a change routine that was still
    // running would have drawn a new Wait_ over the -1.
    run_for(40);
    EXPECT_EQ(gunner().Wait_, -1) << "the target-change routine does not restart";
}

TEST_F(GunnerTest, StopHoldsFireUntilStart) {
    level(0, {});
    run_until(kFirstShot + 0.3);
    gunner().Stop();
    // Ten intervals go by here, so a shooting routine that was merely delayed would fire.
    run_for(10);
    EXPECT_EQ(shots.count(), 1u);
}

struct Refusal {
    const char* drop;  // the field left out
    const char* message;
};

class GunnerRefused : public GunnerTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(GunnerRefused, AtSceneLoadWithAClearMessage) {
    std::string json = gunner_json(false);
    // The closing quote, colon and space make this match the field name and not the child object
    // that is also called FirePoint.
    const std::string field = std::string("\"") + GetParam().drop + "\": ";
    const auto at = json.find(field);
    ASSERT_NE(at, std::string::npos);
    const auto end = json.find(',', at);
    // This removes the field with its value and the comma after it, so the rest stays valid JSON.
    // It needs a value without commas and another field behind it, which holds for both
    // parameters.
    json.erase(at, end - at + 1);
    try {
        parse("[" + json + "]");
        FAIL() << "a gunner without " << GetParam().drop << " was accepted";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        // The message must name the object as well as the missing field, so that the faulty entry
        // can be found in a large scene.
        EXPECT_NE(what.find("Waffe"), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, GunnerRefused,
                         ::testing::Values(Refusal{"Muni", "needs a projectile template (Muni)"},
                                           Refusal{"FirePoint", "needs a muzzle (FirePoint)"}),
                         [](const auto& p) { return std::string(p.param.drop); });

TEST_F(GunnerTest, AGunnerWithAnEmptyProjectileIsRefusedToo) {
    std::string json = gunner_json(false);
    const std::string from = "\"Muni\": \"GBullet3\"";
    // An explicit null keeps the field present but empty, and the load must refuse it just as it
    // refuses a missing one.
    json.replace(json.find(from), from.size(), "\"Muni\": null");
    EXPECT_THROW(parse("[" + json + "]"), LoadError);
}

}  // namespace
}  // namespace korvalin::test
