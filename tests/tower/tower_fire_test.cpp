// Selecting a floor, giving it an enemy floor as target, and its fire: the
// first shot at once, the interval, the laser's beam, retargeting, a target
// that falls or is renamed, and freeze and current contacts.
#include <cmath>

#include "battle/health.h"
#include "progress/tower.h"
#include "tower/tower_fixture.h"

namespace korvalin::test {
namespace {

using TowerFire = TowerFixture;

// Every gap between consecutive shots lies within one frame above `interval`
// (a wait ends on the first frame at or after its due time).
void expect_rhythm(const std::vector<Seen>& shots, double interval) {
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const double gap = shots[i].time - shots[i - 1].time;
        EXPECT_GE(gap, interval - 1e-6) << "shot " << i;
        EXPECT_LE(gap, interval + kFrame + 1e-6) << "shot " << i;
    }
}

float angle_to(const GameObject& from, const GameObject& to) {
    const Vec3 a = from.position(), b = to.position();
    return std::atan2(b.y - a.y, b.x - a.x) * 57.29578f;
}

TEST_F(TowerFire, ATapOnTheOwnFloorThenOnAnEnemyFloorFiresAtOnceAndThenAtTheInterval) {
    load();
    LevelTuerme& ground = slot(0);
    tap_floor(0);
    EXPECT_TRUE(ground.Auswahlbool);
    EXPECT_TRUE(ground.AuswaehlenObj[0]->active_self());

    const double tapped = now();
    tap_enemy(2);
    ASSERT_EQ(shots().size(), 1u);  // the first shot comes with the tap
    EXPECT_DOUBLE_EQ(shots()[0].time, tapped);
    EXPECT_EQ(flashes().size(), 1u);
    EXPECT_TRUE(ground.Ja);
    EXPECT_FALSE(ground.Auswahlbool);
    EXPECT_FALSE(ground.AuswaehlenObj[0]->active_self());
    EXPECT_EQ(ground.Target.get(), enemy(2));
    EXPECT_EQ(ground.name2, "GegnerTurm2");
    EXPECT_TRUE(store().ReadBool(keys::Schiessen(0)));
    EXPECT_EQ(store().ReadText(keys::Name(0)), "GegnerTurm2");

    // The turning part looks at the target, and the shot leaves the muzzle with its turn.
    GameObject* turning = ground.Waffedrehen.get();
    ASSERT_NE(turning, nullptr);
    EXPECT_NEAR(turning->rotation(), angle_to(*turning, *enemy(2)), 1e-3);
    const Vec3 muzzle = ground.FirePoint->position();
    EXPECT_FLOAT_EQ(shots()[0].position.x, muzzle.x);
    EXPECT_FLOAT_EQ(shots()[0].position.y, muzzle.y);
    EXPECT_FLOAT_EQ(shots()[0].position.z, 1);
    EXPECT_FLOAT_EQ(shots()[0].rotation, ground.FirePoint->rotation());

    run_for(6);
    const double interval = 1 / 0.95;
    EXPECT_EQ(shots().size(), 6u);  // 0, ~1.07, ~2.13, ~3.2, ~4.27, ~5.33
    expect_rhythm(shots(), interval);
    EXPECT_EQ(flashes().size(), shots().size());
    // The shots fly to the enemy tower and hit it.
    EXPECT_LT(enemy(2)->get<Health>()->Leben, enemy(2)->get<Health>()->Leben_);
}

TEST_F(TowerFire, TapsThatDoNotFitDoNothing) {
    store().WriteInt(keys::Etagen, 1);  // floor 2 without a weapon
    load();
    // No floor selected: every slot ignores the enemy floor.
    tap_enemy(1);
    for (int id = 0; id < tower::kPlaces; ++id) EXPECT_FALSE(slot(id).Ja) << id;
    EXPECT_TRUE(shots().empty());

    // A floor without a weapon shows its marker but takes no target.
    tap_floor(1);
    EXPECT_TRUE(slot(1).AuswaehlenObj[0]->active_self());
    EXPECT_FALSE(slot(1).Auswahlbool);
    tap_enemy(1);
    EXPECT_FALSE(slot(1).Ja);

    // A slot without a floor cannot be selected.
    slot(3).Auswaehlen();
    EXPECT_FALSE(slot(3).AuswaehlenObj[0]->active_self());

    // A name that is no child of "TurmGegner" is no target; the selection stays.
    tap_floor(0);
    slot(0).GegnerTurm("GegnerTurm9");
    slot(0).GegnerTurm("Boden");
    EXPECT_TRUE(slot(0).Auswahlbool);
    EXPECT_FALSE(slot(0).Ja);

    // The open field deselects every floor.
    tap_open_field();
    EXPECT_FALSE(slot(0).Auswahlbool);
    EXPECT_FALSE(slot(0).AuswaehlenObj[0]->active_self());
    EXPECT_FALSE(slot(1).AuswaehlenObj[0]->active_self());
    tap_enemy(1);
    EXPECT_TRUE(shots().empty());
}

TEST_F(TowerFire, TheMarkerFollowsTheFloorsMaterial) {
    store().WriteInt(keys::Upgrade(0), 6);
    load();
    tap_floor(0);
    for (int level = 0; level < tower::kMaterials; ++level)
        EXPECT_EQ(slot(0).AuswaehlenObj[static_cast<std::size_t>(level)]->active_self(), level == 6) << level;
}

TEST_F(TowerFire, KindEightFiresThroughABeamWithoutMuzzleFlash) {
    store().WriteInt(keys::Waffe(0), 8);
    store().WriteFloat(keys::Shoottime(0), 1.2f);
    load();
    LevelTuerme& ground = slot(0);
    tap_floor(0);
    tap_enemy(3);

    GameObject* beam = ground.Weapon->find_child("Drehteil/Laser");
    ASSERT_NE(beam, nullptr);
    EXPECT_TRUE(beam->active_self());
    ASSERT_TRUE(ground.linerenderer);
    EXPECT_EQ(ground.linerenderer.object().get(), beam);
    const Vec3 muzzle = ground.FirePoint->position();
    const Vec3 target = enemy(3)->position();
    const Line& line = *ground.linerenderer;
    EXPECT_FLOAT_EQ(line.start.x, muzzle.x);
    EXPECT_FLOAT_EQ(line.start.y, muzzle.y);
    EXPECT_FLOAT_EQ(line.start.z, 175);
    EXPECT_FLOAT_EQ(line.end.x, target.x);
    EXPECT_FLOAT_EQ(line.end.y, target.y - 0.2f);
    EXPECT_FLOAT_EQ(line.end.z, 175);

    run_for(4);
    const double interval = 1.2 / 1.55;
    EXPECT_EQ(shots().size(), 6u);  // at 0, ~0.78, ~1.55, ~2.33, ~3.1, ~3.88
    expect_rhythm(shots(), interval);
    EXPECT_TRUE(flashes().empty());
}

TEST_F(TowerFire, RetargetingAShootingFloorKeepsItsRhythm) {
    load();
    LevelTuerme& ground = slot(0);
    tap_floor(0);
    tap_enemy(1);
    run_for(1.6);  // two shots, half-way to the third
    ASSERT_EQ(shots().size(), 2u);

    tap_floor(0);
    tap_enemy(3);
    EXPECT_EQ(shots().size(), 2u);  // no extra shot with the new target
    EXPECT_EQ(ground.Target.get(), enemy(3));
    EXPECT_EQ(store().ReadText(keys::Name(0)), "GegnerTurm3");
    run_for(3);
    expect_rhythm(shots(), 1 / 0.95);
    ASSERT_GE(shots().size(), 4u);
    // From the next shot on the weapon fires along its new turn.
    EXPECT_NEAR(shots()[2].rotation - 90, angle_to(*ground.Waffedrehen, *enemy(3)), 1e-3);
    EXPECT_NE(shots()[1].rotation, shots()[2].rotation);
}

struct LostTargetCase {
    std::string name;
    int target;
    // What happens to the enemy tower between two shots.
    std::function<void(World&)> change;
};

class TowerLostTarget : public TowerFixture, public ::testing::WithParamInterface<LostTargetCase> {};

TEST_P(TowerLostTarget, TheFloorStopsAtItsNextShotTimeAndWaitsForANewTarget) {
    const LostTargetCase& c = GetParam();
    store().WriteInt(keys::Waffe(0), 7);  // a laser, so the beam is seen to go
    load();
    LevelTuerme& ground = slot(0);
    tap_floor(0);
    tap_enemy(c.target);
    const double interval = 1 / 1.45;
    run_for(interval * 1.5);  // two shots
    ASSERT_EQ(shots().size(), 2u);

    c.change(world());
    run_for(interval * 0.4);
    EXPECT_TRUE(ground.Ja);  // nothing changes before the next shot time
    run_for(interval * 0.3);
    EXPECT_FALSE(ground.Ja);
    EXPECT_FALSE(store().ReadBool(keys::Schiessen(0)));
    EXPECT_FALSE(ground.Weapon->find_child("Drehteil/Laser")->active_self());
    run_for(5);
    EXPECT_EQ(shots().size(), 2u);  // no shot at another floor

    // A new target starts it again.
    tap_floor(0);
    tap_enemy(1);
    EXPECT_EQ(shots().size(), 3u);
    EXPECT_TRUE(ground.Ja);
}

INSTANTIATE_TEST_SUITE_P(
    Enemy, TowerLostTarget,
    ::testing::Values(LostTargetCase{"TargetFalls", 2, [](World& w) { w.destroy(*w.find("TurmGegner/GegnerTurm2")); }},
                      // A floor below falls and the ones above take lower names, as the enemy's bookkeeping does.
                      LostTargetCase{"TargetRenamed", 2,
                                     [](World& w) {
                                         w.destroy(*w.find("TurmGegner/GegnerTurm1"));
                                         w.find("TurmGegner/GegnerTurm2")->set_name("GegnerTurm1");
                                         w.find("TurmGegner/GegnerTurm3")->set_name("GegnerTurm2");
                                     }}),
    CaseName{});

TEST_F(TowerFire, AFreezeHoldsTheShotsWhileTheRhythmGoesOn) {
    load();
    LevelTuerme& ground = slot(0);
    tap_floor(0);
    tap_enemy(1);
    const double interval = 1 / 0.95;
    run_for(interval * 0.5);
    GameObject& ice = hazard("Freeze");
    engine().physics().force_begin(ground.object(), ice);
    frame();
    EXPECT_FALSE(ground.Shootbool);
    run_for(interval * 3);  // three shot times pass without a shot
    EXPECT_EQ(shots().size(), 1u);
    engine().physics().force_end(ground.object(), ice);
    frame();
    EXPECT_TRUE(ground.Shootbool);
    run_for(interval * 1.2);
    ASSERT_EQ(shots().size(), 2u);
    // The shot after the freeze keeps to the old rhythm: four intervals after the first.
    EXPECT_NEAR(shots()[1].time - shots()[0].time, 4 * interval, 4 * kFrame + 1e-6);
}

TEST_F(TowerFire, EachCurrentSlowsFourfoldAndTheLastToLeaveRestoresTheInterval) {
    load();
    LevelTuerme& ground = slot(0);
    const float unslowed = ground.Shoottime;
    GameObject& first = hazard("Current");
    GameObject& second = hazard("Current");
    auto& physics = engine().physics();

    physics.force_begin(ground.object(), first);
    frame();
    EXPECT_FLOAT_EQ(ground.Shoottime, unslowed * 4);
    EXPECT_EQ(ground.Blitz, 1);
    physics.force_begin(ground.object(), second);
    frame();
    EXPECT_FLOAT_EQ(ground.Shoottime, unslowed * 16);
    EXPECT_EQ(ground.Blitz, 2);
    // The first to come leaves first: still slowed by the other.
    physics.force_end(ground.object(), first);
    frame();
    EXPECT_FLOAT_EQ(ground.Shoottime, unslowed * 16);
    EXPECT_EQ(ground.Blitz, 1);
    physics.force_end(ground.object(), second);
    frame();
    EXPECT_FLOAT_EQ(ground.Shoottime, unslowed);
    EXPECT_EQ(ground.Blitz, 0);
    EXPECT_FLOAT_EQ(ground.Shoottime2, 0);

    // A slowed floor fires four times slower.
    physics.force_begin(ground.object(), first);
    frame();
    tap_floor(0);
    tap_enemy(1);
    run_for(unslowed * 9);
    EXPECT_EQ(shots().size(), 3u);  // at 0, 4 and 8 intervals
    expect_rhythm(shots(), unslowed * 4);
}

}  // namespace
}  // namespace korvalin::test
