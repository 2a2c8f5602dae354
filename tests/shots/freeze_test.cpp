// Freeze de-duplication: in its first half second a freeze object that
// touches another freeze object removes itself.
#include "battle/freeze.h"
#include "shots/shots_support.h"

namespace korvalin::test {
namespace {

// The floor has a collider of its own, so a freeze placed on it touches something that is not a
// freeze.
class FreezeTest : public ShotsTest {
protected:
    FreezeTest() {
        build(R"([{"name": "Tower 1", "tag": "Tower", "position": [-6, 1, 0],
                   "components": [{"type": "Collider", "size": [2.4, 1.4]}]}])");
        frame();
    }
    GameObject& floor() { return object("Tower 1"); }
    // Puts a freeze at the floor's own x and y. Two calls give two freezes in the same place,
    // which is how the tests make them touch.
    GameObject& freeze_on_floor(const char* name = "FreezeEffect") {
        const Vec3 at = floor().position();
        return make(name, {at.x, at.y, -25}, 0, &floor());
    }
};

// After one second the first freeze is past its guard, so the contact removes just the newcomer.
// The newcomer is made under another name, FreezeObj, and must give way all the same.
TEST_F(FreezeTest, AFreezeOnAnAlreadyFrozenFloorDisappearsWithinHalfASecond) {
    GameObject& first = freeze_on_floor();
    const ObjectRef old_one = first.ref();
    run_for(1.0);
    ASSERT_TRUE(old_one);
    const ObjectRef new_one = freeze_on_floor("FreezeObj").ref();
    run_for(0.5);
    EXPECT_FALSE(new_one);
    EXPECT_TRUE(old_one) << "the freeze already lying there stays";
}

// Both are made at the same moment, so both guards are still running when they touch and neither
// counts as the older one.
TEST_F(FreezeTest, TwoFreezesPutTogetherRemoveEachOther) {
    const ObjectRef a = freeze_on_floor().ref();
    const ObjectRef b = freeze_on_floor().ref();
    run_for(0.5);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(FreezeTest, AFreezeAloneOnAFloorStays) {
    const ObjectRef a = freeze_on_floor().ref();
    run_for(1.0);
    EXPECT_TRUE(a) << "touching the floor is no reason to go";
    // Collider is the guard flag, not a shape: it is true while the freeze may still remove
    // itself.
    EXPECT_FALSE(a->get<Freeze>()->Collider);
}

TEST_F(FreezeTest, PastItsFirstHalfSecondAFreezeNoLongerYields) {
    GameObject& a = make("FreezeEffect", {10, 10, -25});
    const ObjectRef ra = a.ref();
    run_for(0.6);
    ASSERT_FALSE(a.get<Freeze>()->Collider);
    // Made ten units away, so that the two do not touch while this guard runs.
    GameObject& b = make("FreezeEffect", {20, 10, -25});
    const ObjectRef rb = b.ref();
    run_for(0.6);
    // Both are past their guard now; bring them together.
    b.set_position(a.position());
    run_for(0.3);
    EXPECT_TRUE(ra);
    EXPECT_TRUE(rb);
}

TEST_F(FreezeTest, TheGuardIsTrueAtCreationAndEndsAfterHalfASecond) {
    frame();
    const double created = now();
    GameObject& a = make("FreezeEffect", {10, 10, -25});
    EXPECT_TRUE(a.get<Freeze>()->Collider);
    while (a.get<Freeze>()->Collider) frame();
    EXPECT_NEAR(now() - created, 0.5, kFrameSlack);
}

}  // namespace
}  // namespace korvalin::test
