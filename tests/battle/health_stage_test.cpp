// The damage-stage pictures with their exact band edges, the crack sound,
// and the floor's destruction at zero.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "battle/health_fixture.h"

namespace korvalin::test {
namespace {

using HealthStageTest = HealthFixture;

struct BandCase {
    const char* name;
    // A function rather than a number, because the maximum is known only once the scene has
    // started.
    std::function<float(float)> hit_points;  // of the maximum
    int picture;                             // shown afterwards
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

// The next float after v, the smallest step past a band edge. An edge belongs to the band below
// it: with a maximum of 50, 50 / 1.125 = 44.44 shows picture 1, and the very next float still
// shows picture 0.
float above(float v) { return std::nextafter(v, INFINITY); }

class StageBands : public HealthFixture, public ::testing::WithParamInterface<BandCase> {};

TEST_P(StageBands, ContactShowsTheBandOfTheHitPoints) {
    start();
    Health& h = player();
    // Set after start(), which takes the maximum from Leben. Set earlier, the value would become
    // the maximum itself and count as undamaged.
    h.Leben = GetParam().hit_points(h.Leben_);
    hit(h, "ItemPlain");  // no tag: only the stage check runs
    EXPECT_EQ(shown_picture(h), GetParam().picture);
    EXPECT_FALSE(h.object().destroy_pending());
}

// For a maximum of 50 the bands begin at 44.44, 28.57, 20, 10 and 3.85 and reach down to the next
// edge. The last case stays just above zero, since zero destroys the floor instead of showing a
// picture.
INSTANTIATE_TEST_SUITE_P(Edges, StageBands,
                         ::testing::Values(BandCase{"Full", [](float m) { return m; }, 0},
                                           BandCase{"JustAboveBand1", [](float m) { return above(m / 1.125f); }, 0},
                                           BandCase{"Band1Top", [](float m) { return m / 1.125f; }, 1},
                                           BandCase{"JustAboveBand2", [](float m) { return above(m / 1.75f); }, 1},
                                           BandCase{"Band2Top", [](float m) { return m / 1.75f; }, 2},
                                           BandCase{"Band3Top", [](float m) { return m / 2.5f; }, 3},
                                           BandCase{"JustAboveBand4", [](float m) { return above(m / 5); }, 3},
                                           BandCase{"Band4Top", [](float m) { return m / 5; }, 4},
                                           BandCase{"JustAboveBand5", [](float m) { return above(m / 13); }, 4},
                                           BandCase{"Band5Top", [](float m) { return m / 13; }, 5},
                                           BandCase{"JustAboveZero", [](float) { return 1e-6f; }, 5}),
                         CaseName{});

TEST_F(HealthStageTest, TheCrackSoundsOncePerNewPicture) {
    start();
    Health& h = player();
    ASSERT_TRUE(h.AudioRiss);
    hit(h, "ShotGBullet4");  // 47: above every band
    EXPECT_EQ(shown_picture(h), 0);
    EXPECT_EQ(h.AudioRiss->plays(), 0u);
    // 27 lies under the edges of bands 1 and 2 (44.44 and 28.57). The lower band wins, and the
    // skipped one adds no sound of its own.
    hit(h, "ItemGeschenk");  // 27: band 2, passing band 1 by
    EXPECT_EQ(shown_picture(h), 2);
    EXPECT_EQ(h.AudioRiss->plays(), 1u);
    hit(h, "ShotGBullet4");  // 24: still band 2
    EXPECT_EQ(h.AudioRiss->plays(), 1u);
    // 24 - 20 = 4 lies between 3.85 and 10, so band 3 is skipped in the same way.
    hit(h, "ItemGeschenk");  // 4: band 4
    EXPECT_EQ(shown_picture(h), 4);
    EXPECT_EQ(h.AudioRiss->plays(), 2u);
}

TEST_F(HealthStageTest, HealingBackShowsTheHigherBandButNeverTheUndamagedPicture) {
    start();
    Health& h = player();
    hit(h, "ItemGeschenk");
    hit(h, "ShotGBullet4");  // 27: band 2
    ASSERT_EQ(shown_picture(h), 2);
    hit(h, "ItemHeal");  // 38.125: band 1
    EXPECT_EQ(shown_picture(h), 1);
    // Read after the first heal, so that a crack from that change of picture is not counted
    // against the heals that follow.
    const unsigned cracks = h.AudioRiss->plays();
    // Above 44.44 no band matches and the picture is left as it was. The last heal would reach
    // 49.25 + 11.125 = 60.375 and is held at the maximum of 50.
    hit(h, "ItemHeal");  // 49.25: above every band
    hit(h, "ItemHeal");  // 50
    EXPECT_FLOAT_EQ(h.Leben, 50);
    EXPECT_EQ(shown_picture(h), 1);
    EXPECT_EQ(h.AudioRiss->plays(), cracks);
}

TEST_F(HealthStageTest, ZeroDestroysTheFloorWithItsEffectsAndLeavesTheParticle) {
    start();
    Health& h = player();
    h.Fire = h.Lightning = true;
    // A queued number must be in place before the hit that draws it; a 1 makes each of these four
    // effects appear at the first try.
    random().queue(1);
    hit(h, "ShotGBullet1");  // small fire
    random().queue(1);
    hit(h, "ShotGBullet2");  // lightning flash
    random().queue(1);
    hit(h, "ShotGBullet6");  // poison cloud
    random().queue(1);
    hit(h, "ShotGBullet5");  // freeze
    expect_rigged_draws_fit();
    // h belongs to the floor and is gone after the frame below, so the refs are copied out of it
    // while it still exists.
    const ObjectRef fire = h.FireLittleObj, flash = h.LightningObj2, poison = h.PoisonObj, freeze = h.FreezeObj;
    const ObjectRef floor_ref = player_floor().ref();
    const Vec3 at = player_floor().position();
    h.Leben = 0;
    hit(h, "ItemPlain");
    EXPECT_TRUE(player_floor().destroy_pending());
    GameObject* particle = engine().world().find("Debris");
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->parent(), nullptr) << "the particle outlives the floor";
    EXPECT_FLOAT_EQ(particle->position().x, at.x);
    EXPECT_FLOAT_EQ(particle->position().y, at.y);
    EXPECT_FLOAT_EQ(particle->position().z, -20);

    // Destruction is carried out in the frame; until then the floor is merely marked, and the refs
    // would still hold.
    engine().frame(kFrame);
    EXPECT_FALSE(floor_ref);
    EXPECT_FALSE(fire);
    EXPECT_FALSE(flash);
    EXPECT_FALSE(poison);
    EXPECT_FALSE(freeze) << "attached effects go with the floor";
    EXPECT_NE(engine().world().find("Debris"), nullptr);
    EXPECT_EQ(engine().world().find_all_with_tag("Tower").size(), 0u);
}

TEST_F(HealthStageTest, MoreContactsInTheFrameOfDestructionLeaveOneParticle) {
    start();
    Health& h = player();
    h.Leben = 1;
    // 1 - 20 = -19 marks the floor, which stays in the world until the next frame. The second
    // contact therefore still reaches it with hit points below zero and must not create another
    // particle.
    hit(h, "ItemGeschenk");
    hit(h, "ItemGeschenk");
    engine().frame(kFrame);
    int particles = 0;
    // Counts through the whole world, because find() returns a single object and could not tell
    // one particle from two.
    engine().world().for_each([&](GameObject& o) { particles += o.name() == "Debris"; });
    EXPECT_EQ(particles, 1);
}

// Three hits of 20 lead from 50 over 30 and 10 to -10 without ever meeting 0 exactly, so a check
// for equality with zero would miss this. The value is not held at zero either.
TEST_F(HealthStageTest, BelowZeroAlsoDestroys) {
    start();
    hit(player(), "ItemGeschenk");
    hit(player(), "ItemGeschenk");
    hit(player(), "ItemGeschenk");
    EXPECT_FLOAT_EQ(player().Leben, -10);
    EXPECT_TRUE(player_floor().destroy_pending());
}

}  // namespace
}  // namespace korvalin::test
