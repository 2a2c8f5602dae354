// The timed parts of a floor: fire and poison ticks while their contacts
// last, and the hit-point bar that shows for 3 seconds after each change.
#include <gtest/gtest.h>

#include "battle/health_fixture.h"

namespace korvalin::test {
namespace {

using HealthRoutineTest = HealthFixture;

// The routine ticks at the contact and then sleeps 2 s at a time. 50 falls to 48 at once and to 46
// at 2 s, and the contact ends at 3 s, between two wake-ups.
TEST_F(HealthRoutineTest, FireTicksAtOnceThenEveryTwoSecondsUntilTheContactEnds) {
    start();
    Health& h = player();
    h.Fire = true;
    GameObject& fire = touch(h, "ItemFire");
    EXPECT_TRUE(h.Firebool);
    EXPECT_FLOAT_EQ(h.Leben, 48);
    EXPECT_EQ(h.animCam->state, "Shake2") << "a fire tick shakes the camera lightly";
    run_for(1);
    EXPECT_FLOAT_EQ(h.Leben, 48);
    run_for(2);  // 3 s
    EXPECT_FLOAT_EQ(h.Leben, 46);
    untouch(h, fire);
    EXPECT_FALSE(h.Firebool);
    // Long enough to pass the wake-up at 4 s, where the routine finds Firebool cleared and ends
    // with 46 left.
    run_for(10);
    EXPECT_FLOAT_EQ(h.Leben, 46) << "the routine ends at its next wake-up without a further tick";
    EXPECT_FALSE(h.FireLittleObj) << "burning puts no small fire on the floor";
}

TEST_F(HealthRoutineTest, FireOnAFloorThatCannotBurnDoesNothing) {
    start();
    Health& h = player();
    ASSERT_FALSE(h.Fire);
    touch(h, "ItemFire");
    // Firebool records the contact itself, even where Fire is off, so the flag alone does not mean
    // that the floor is losing hit points.
    EXPECT_TRUE(h.Firebool);
    run_for(5);
    EXPECT_FLOAT_EQ(h.Leben, 50);
    EXPECT_FALSE(h.SlideJa);
    EXPECT_FALSE(h.FireLittleObj);
}

TEST_F(HealthRoutineTest, PoisonTicksEverySecondWithoutNeedingFire) {
    start();
    Health& h = player();
    ASSERT_FALSE(h.Fire);
    GameObject& cloud = touch(h, "ItemPoison");
    EXPECT_FLOAT_EQ(h.Leben, 48.75f);
    // Stops halfway between two ticks, so frame rounding cannot decide the result: ticks at 0, 1
    // and 2 s cost 1.25 each, and 50 - 3.75 = 46.25.
    run_for(2.5);
    EXPECT_FLOAT_EQ(h.Leben, 46.25f);
    untouch(h, cloud);
    EXPECT_FALSE(h.Poisonbool);
    run_for(3);
    EXPECT_FLOAT_EQ(h.Leben, 46.25f);
}

TEST_F(HealthRoutineTest, AFireTickToZeroDestroysAtTheNextWakeUpEvenAfterTheContactEnded) {
    start();
    Health& h = player();
    h.Fire = true;
    h.Leben = 4;
    GameObject& fire = touch(h, "ItemFire");  // 2
    run_for(2.5);                             // the tick at 2 s leaves 0
    EXPECT_FLOAT_EQ(h.Leben, 0);
    untouch(h, fire);
    // Ending the contact does not cancel the sleeping routine. It still wakes at 4 s, so the
    // checks sit just before that moment, at 3.9 s, and just after it, at 4.1 s.
    run_for(1.4);  // 3.9 s
    EXPECT_FALSE(player_floor().destroy_pending()) << "nothing checks the hit points until the wake-up";
    const ObjectRef floor_ref = player_floor().ref();
    run_for(0.2);  // 4.1 s
    EXPECT_FALSE(floor_ref);
    EXPECT_NE(engine().world().find("Debris"), nullptr);
}

TEST_F(HealthRoutineTest, AFireTickToZeroDestroysAtTheNextContactIfThatComesFirst) {
    start();
    Health& h = player();
    h.Fire = true;
    h.Leben = 4;
    touch(h, "ItemFire");
    run_for(2.5);
    ASSERT_FLOAT_EQ(h.Leben, 0);
    // The plain item costs nothing, but its contact runs the stage check, which finds the 0 at 2.5
    // s, ahead of the wake-up at 4 s.
    hit(h, "ItemPlain");
    EXPECT_TRUE(player_floor().destroy_pending());
}

TEST_F(HealthRoutineTest, AFireContactThatEndsAndBeginsWithinTwoSecondsLeavesTwoRoutines) {
    start();
    Health& h = player();
    h.Fire = true;
    GameObject& first = touch(h, "ItemFire");  // 48
    run_for(0.5);
    // The first routine looks at the flag when it wakes at 2 s. By then the second contact, at 1
    // s, has set it again, so the first carries on beside the second.
    untouch(h, first);
    run_for(0.5);
    GameObject& second = touch(h, "ItemFire");  // 46
    EXPECT_FLOAT_EQ(h.Leben, 46);
    run_for(4.5);  // ticks of the first routine at 2 and 4 s, of the second at 3 and 5 s
    // 46 less four ticks of 2.
    EXPECT_FLOAT_EQ(h.Leben, 38);
    untouch(h, second);
    run_for(4);
    EXPECT_FLOAT_EQ(h.Leben, 38) << "the cleared flag ends both";
}

TEST_F(HealthRoutineTest, OverlappingFiresTickSideBySideAndOneEndClearsBoth) {
    start();
    Health& h = player();
    h.Fire = true;
    GameObject& first = touch(h, "ItemFire");
    touch(h, "ItemFire");
    EXPECT_FLOAT_EQ(h.Leben, 46);
    run_for(2.5);
    EXPECT_FLOAT_EQ(h.Leben, 42);
    // Both contacts share the one flag, so ending the first stops the ticks of the second too,
    // although that fire still touches the floor.
    untouch(h, first);
    run_for(4);
    EXPECT_FLOAT_EQ(h.Leben, 42);
}

TEST_F(HealthRoutineTest, TheBarShowsForThreeSecondsAfterTheLastHit) {
    start();
    Health& h = player();
    ASSERT_TRUE(h.SlideAnim);
    EXPECT_FALSE(h.SlideJa);
    EXPECT_EQ(h.SlideAnim->state, "Hidden");
    hit(h, "ShotGBullet4");
    EXPECT_TRUE(h.SlideJa);
    EXPECT_FLOAT_EQ(h.Slider_->value, 47);
    run_for(2);
    EXPECT_EQ(h.SlideAnim->state, "Shown");
    hit(h, "ShotGBullet4");  // restarts the 3 seconds
    EXPECT_FLOAT_EQ(h.Slider_->value, 44);
    // The second hit came at 2 s, which moves the hiding from 3 s to 5 s; the checks at 4.9 s and
    // 5.1 s enclose it.
    run_for(2.9);  // 4.9 s after the first hit
    EXPECT_TRUE(h.SlideJa);
    EXPECT_TRUE(h.SlideAnim->GetBool("1"));
    EXPECT_EQ(h.SlideAnim->state, "Shown");
    run_for(0.2);  // 3.1 s after the last hit
    EXPECT_FALSE(h.SlideJa);
    EXPECT_FALSE(h.SlideAnim->GetBool("1"));
    // Gives the animator a frame to act on the cleared bool before its state is read.
    engine().frame(kFrame);
    EXPECT_EQ(h.SlideAnim->state, "Hidden");
}

TEST_F(HealthRoutineTest, FireTicksKeepTheBarShown) {
    start();
    Health& h = player();
    h.Fire = true;
    touch(h, "ItemFire");
    run_for(7.5);  // ticks every 2 s, never 3 s apart
    EXPECT_TRUE(h.SlideJa);
    // The ticks at 0, 2, 4 and 6 s leave 42, and the last of them is 1.5 s old here.
    EXPECT_FLOAT_EQ(h.Slider_->value, h.Leben);
}

}  // namespace
}  // namespace korvalin::test
