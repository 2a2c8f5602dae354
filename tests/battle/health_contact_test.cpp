// Contacts: each tag's damage, the two projectile tables with their effect
// rolls, where effects are put, heals, shields and the lightning item.
#include <gtest/gtest.h>

#include <optional>

#include "battle/health_fixture.h"

namespace korvalin::test {
namespace {

using HealthContactTest = HealthFixture;

// Projectile templates are named after their tag; the comet is an item.
std::string shot_template(const std::string& tag) { return tag == "Komet" ? "ItemKomet" : "Shot" + tag; }

// The effect copy a case expects to find on the floor after the hit; Nothing means that none of
// the four references may be set.
enum class Put { Nothing, SmallFire, Flash, Freeze, Poison };

// Maps an effect to the Health field that remembers its copy. The result is a reference, so the
// Nothing case needs an object that outlives the call: the static empty one.
const ObjectRef& remembered(const Health& h, Put what) {
    static const ObjectRef none;
    switch (what) {
        case Put::SmallFire: return h.FireLittleObj;
        case Put::Flash: return h.LightningObj2;
        case Put::Freeze: return h.FreezeObj;
        case Put::Poison: return h.PoisonObj;
        case Put::Nothing: break;
    }
    return none;
}

// One table row, filled by position. The members after the tag have defaults, so a row may stop
// early, but a row that names its effect must spell out everything before it; {} in the place of
// draw means that no roll is expected.
struct ShotCase {
    const char* name;
    bool enemy_side;
    const char* tag;
    bool fire = false;
    bool lightning = false;
    int rand_fire = 0;
    int items2 = 0;           // enemy floors: lowers the bounds
    float shoot_d = 0;        // enemy floors: bonus damage
    std::optional<int> draw;  // the rigged roll; none: the case expects no draw
    // Both floors start at 50, so 50 means that the hit did nothing; the damage under test is 50
    // minus this value.
    float expected_hp = 50;
    Put effect = Put::Nothing;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of the raw bytes of the struct.
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class ProjectileTable : public HealthFixture, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ProjectileTable, BaseDamageThenTheEffectRoll) {
    const ShotCase& c = GetParam();
    // Queued before the first frame because the enemy floor draws then, and it is in the scene
    // even when the case hits the player's floor. If it were queued later, the roll of the case
    // would no longer line up with its own number.
    random().queue(0);  // the enemy floor's sampled floor at scene start
    start();
    Health& h = floor(c.enemy_side);
    // The case's values are written after the first frame, in which every Start runs and the
    // floors derive their own, so the hit sees exactly the numbers of the row.
    h.Fire = c.fire;
    h.Lightning = c.lightning;
    h.randFire = c.rand_fire;
    h.Items2 = c.items2;
    h.ShootD = c.shoot_d;
    // A case without a roll leaves a sentinel in the queue, untouched.
    random().queue(c.draw.value_or(1));
    hit(h, shot_template(c.tag));
    expect_rigged_draws_fit();
    // The queue holds one number before the hit in either case. An expected roll must empty it;
    // without one the sentinel must still be there. This catches a roll that is made although its
    // flag is off, even when its result would have changed nothing.
    EXPECT_EQ(random().queued(), c.draw ? 0u : 1u) << (c.draw ? "the roll was not drawn" : "a roll was drawn");
    EXPECT_NEAR(h.Leben, c.expected_hp, 1e-4);
    // All four references are checked, not just the expected one, so an effect put by mistake
    // fails the case too.
    for (Put p : {Put::SmallFire, Put::Flash, Put::Freeze, Put::Poison})
        EXPECT_EQ(static_cast<bool>(remembered(h, p)), p == c.effect) << "effect " << static_cast<int>(p);
}

// Draw 1 is the effect; the highest number below the bound is none.
INSTANTIATE_TEST_SUITE_P(
    PlayerFloor, ProjectileTable,
    ::testing::Values(
        ShotCase{"Komet", false, "Komet", false, false, 0, 0, 0, {}, 36.7f},
        ShotCase{"G1Fire", false, "GBullet1", true, false, 0, 0, 0, 1, 45.25f, Put::SmallFire},
        ShotCase{"G1FireMiss", false, "GBullet1", true, false, 0, 0, 0, 6, 48.25f},
        ShotCase{"G1RandFireRaisesTheBound", false, "GBullet1", true, false, 3, 0, 0, 9, 48.25f},
        ShotCase{"G1NoFireNoRoll", false, "GBullet1", false, true, 0, 0, 0, {}, 48.25f},
        ShotCase{"G2Flash", false, "GBullet2", false, true, 0, 0, 0, 1, 45.17f, Put::Flash},
        ShotCase{"G2Miss", false, "GBullet2", false, true, 0, 0, 0, 17, 47.67f},
        ShotCase{"G2NoLightningNoRoll", false, "GBullet2", true, false, 0, 0, 0, {}, 47.67f},
        ShotCase{"G3Fire", false, "GBullet3", true, false, 2, 0, 0, 1, 44, Put::SmallFire},
        ShotCase{"G3Miss", false, "GBullet3", true, false, 2, 0, 0, 3, 47},
        ShotCase{"G3BoundOfOneAlwaysBurns", false, "GBullet3", true, false, -1, 0, 0, {}, 44, Put::SmallFire},
        ShotCase{"G4BoundOfOneAlwaysBurns", false, "GBullet4", true, false, 0, 0, 0, {}, 44, Put::SmallFire},
        ShotCase{"G4BoundOfTwoLeavesOnlyOne", false, "GBullet4", true, false, 1, 0, 0, 1, 44, Put::SmallFire},
        ShotCase{"G5Freeze", false, "GBullet5", false, false, 0, 0, 0, 1, 46.75f, Put::Freeze},
        ShotCase{"G5Miss", false, "GBullet5", false, false, 0, 0, 0, 29, 46.75f},
        ShotCase{"G6Poison", false, "GBullet6", false, false, 0, 0, 0, 1, 46.5f, Put::Poison},
        ShotCase{"G6Miss", false, "GBullet6", false, false, 0, 0, 0, 32, 46.5f},
        ShotCase{"G7Flash", false, "GBullet7", false, true, 0, 0, 0, 1, 42.25f, Put::Flash},
        ShotCase{"G7Miss", false, "GBullet7", false, true, 0, 0, 0, 34, 46.25f},
        ShotCase{"G8Freeze", false, "GBullet8", false, false, 0, 0, 0, 1, 46, Put::Freeze},
        ShotCase{"G8Miss", false, "GBullet8", false, false, 0, 0, 0, 44, 46},
        ShotCase{"PlayersOwnShotsDoNothing", false, "Bullet8", true, true, 0, 0, 0, {}, 50}),
    CaseName{});

// On the enemy floor Items2 lowers the bound and ShootD adds to the damage. B2BonusAndLowerBound:
// the bound is 20 - 4 = 16, so 15 is the highest draw and a miss, and 50 - 2.33 - 0.1 leaves
// 47.57. B3BoundBelowOneAlwaysBurns: 2 - 10 is below one, so nothing is drawn and the fire is
// certain: 50 - 3.05 - 0.25 - 3 = 43.7.
INSTANTIATE_TEST_SUITE_P(
    EnemyFloor, ProjectileTable,
    ::testing::Values(
        ShotCase{"Komet", true, "Komet", false, false, 0, 0, 0, {}, 38},
        ShotCase{"B1Fire", true, "Bullet1", true, false, 0, 0, 0, 1, 46.59f, Put::SmallFire},
        ShotCase{"B1Miss", true, "Bullet1", true, false, 0, 0, 0, 6, 48.34f},
        ShotCase{"B1ItemsLowerTheBound", true, "Bullet1", true, false, 0, 4, 0, 2, 48.34f},
        ShotCase{"B2Flash", true, "Bullet2", false, true, 0, 0, 0, 1, 45.67f, Put::Flash},
        ShotCase{"B2Miss", true, "Bullet2", false, true, 0, 0, 0, 19, 47.67f},
        ShotCase{"B2BonusAndLowerBound", true, "Bullet2", false, true, 0, 4, 0.1f, 15, 47.57f},
        ShotCase{"B3Fire", true, "Bullet3", true, false, 0, 0, 0, 1, 43.95f, Put::SmallFire},
        ShotCase{"B3RandFire", true, "Bullet3", true, false, 4, 2, 0, 3, 46.95f},
        ShotCase{"B3BoundBelowOneAlwaysBurns", true, "Bullet3", true, false, 0, 10, 0.25f, {}, 43.7f, Put::SmallFire},
        ShotCase{"B4Fire", true, "Bullet4", true, false, 0, 0, 0, {}, 43.85f, Put::SmallFire},
        ShotCase{"B4NoFireNoRoll", true, "Bullet4", false, false, 0, 0, 0, {}, 46.85f},
        ShotCase{"B5Freeze", true, "Bullet5", false, false, 0, 0, 0, 1, 46.75f, Put::Freeze},
        ShotCase{"B5Miss", true, "Bullet5", false, false, 0, 0, 0, 29, 46.75f},
        ShotCase{"B6Poison", true, "Bullet6", false, false, 0, 0, 0, 1, 46.5f, Put::Poison},
        ShotCase{"B6Miss", true, "Bullet6", false, false, 0, 6, 0, 26, 46.5f},
        ShotCase{"B7Flash", true, "Bullet7", false, true, 0, 0, 0, 1, 42.3f, Put::Flash},
        ShotCase{"B7Miss", true, "Bullet7", false, true, 0, 0, 0, 34, 46.3f},
        ShotCase{"B8Freeze", true, "Bullet8", false, false, 0, 0, 0.2f, 1, 45.8f, Put::Freeze},
        ShotCase{"B8Miss", true, "Bullet8", false, false, 0, 0, 0, 44, 46},
        ShotCase{"EnemysOwnShotsDoNothing", true, "GBullet8", true, true, 0, 0, 0, {}, 50}),
    CaseName{});

// The upper end of each roll: one past the highest number is refused by the draw.
struct BoundCase {
    bool enemy_side;
    const char* tag;
    int rand_fire;
    int items2;
    // Exclusive: bound - 1 is the highest number that the roll accepts.
    int bound;
};

// Separate from the damage table because these cases provoke a refused draw on purpose, which the
// table treats as a failure.
class RollBounds : public HealthFixture, public ::testing::WithParamInterface<BoundCase> {};

// Pins the bound from both sides with two hits: bound - 1 must be accepted and bound itself
// refused. Together they leave just one possible value for the upper end.
TEST_P(RollBounds, TheRollDrawsFromOneUpToButNotIncludingTheBound) {
    const BoundCase& c = GetParam();
    random().queue(0);
    start();
    Health& h = floor(c.enemy_side);
    // Both flags are on because the fire and lightning projectiles roll only when theirs is set;
    // with one off, those rows would draw nothing and prove nothing.
    h.Fire = h.Lightning = true;
    h.randFire = c.rand_fire;
    h.Items2 = c.items2;
    random().queue(c.bound - 1);
    hit(h, std::string("Shot") + c.tag);
    // Checked between the two hits, so that the error read after the second can only come from the
    // second.
    expect_rigged_draws_fit();
    random().queue(c.bound);
    hit(h, std::string("Shot") + c.tag);
    const auto error = random().take_error();
    // An assertion that ends the test, since the next line reads the error's text.
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("from 1 up to but not including " + std::to_string(c.bound)), std::string::npos) << *error;
}

// The fire bounds grow with randFire: GBullet1 has 7 + 2 = 9. On the enemy floor Items2 is taken
// off again: Bullet1 has 7 + 2 - 2 = 7. Bullet5 to Bullet8 have the player floor's bounds less 8,
// for example 30 - 8 = 22. Bullet2 starts from 20 and GBullet2 from 18, so with two items both
// rows say 18.
INSTANTIATE_TEST_SUITE_P(
    Tables, RollBounds,
    ::testing::Values(BoundCase{false, "GBullet1", 2, 0, 9}, BoundCase{false, "GBullet2", 0, 0, 18},
                      BoundCase{false, "GBullet3", 5, 0, 7}, BoundCase{false, "GBullet4", 5, 0, 6},
                      BoundCase{false, "GBullet5", 0, 0, 30}, BoundCase{false, "GBullet6", 0, 0, 33},
                      BoundCase{false, "GBullet7", 0, 0, 35}, BoundCase{false, "GBullet8", 0, 0, 45},
                      BoundCase{true, "Bullet1", 2, 2, 7}, BoundCase{true, "Bullet2", 0, 2, 18},
                      BoundCase{true, "Bullet3", 5, 2, 5}, BoundCase{true, "Bullet4", 5, 2, 4},
                      BoundCase{true, "Bullet5", 0, 8, 22}, BoundCase{true, "Bullet6", 0, 8, 25},
                      BoundCase{true, "Bullet7", 0, 8, 27}, BoundCase{true, "Bullet8", 0, 8, 37}));

// Puts all four effects on one floor and compares each copy's parent, place and depth. Only the
// small fire is moved: sideways by verschiebung and down by 1. The freeze lies at depth -25, the
// other three at -15.
TEST_F(HealthContactTest, EffectsAreAttachedToTheFloorAtTheirPlacesAndDepths) {
    start();
    Health& h = player();
    h.Fire = h.Lightning = true;
    h.verschiebung = 0.4f;
    const Vec3 at = h.object().position();
    // A 1 is queued before each hit, since each of these four projectiles makes one roll and 1 is
    // the draw that puts the effect.
    random().queue(1);
    hit(h, "ShotGBullet1");
    random().queue(1);
    hit(h, "ShotGBullet2");
    random().queue(1);
    hit(h, "ShotGBullet5");
    random().queue(1);
    hit(h, "ShotGBullet6");
    expect_rigged_draws_fit();
    struct Expect {
        const ObjectRef& copy;
        const char* name;
        Vec3 position;
    };
    // The rows hold references to the floor's own fields, which outlive the loop, so each check
    // reads what the hits left there.
    for (const Expect& e :
         {Expect{h.FireLittleObj, "FireLittle", {at.x + 0.4f, at.y - 1, -15}},
          Expect{h.LightningObj2, "LightningFlash", {at.x, at.y, -15}},
          Expect{h.FreezeObj, "Freeze", {at.x, at.y, -25}}, Expect{h.PoisonObj, "PoisonCloud", {at.x, at.y, -15}}}) {
        // Ends the test on a missing copy, because the lines below dereference it.
        ASSERT_TRUE(e.copy) << e.name;
        EXPECT_EQ(e.copy->name(), e.name);
        EXPECT_EQ(e.copy->parent(), &h.object()) << e.name << " is attached to the floor";
        EXPECT_NEAR(e.copy->position().x, e.position.x, 1e-5) << e.name;
        EXPECT_NEAR(e.copy->position().y, e.position.y, 1e-5) << e.name;
        EXPECT_NEAR(e.copy->position().z, e.position.z, 1e-5) << e.name;
        EXPECT_FLOAT_EQ(e.copy->rotation(), 0) << e.name;
    }
}

// GBullet5 and GBullet8 both freeze and share the one field FreezeObj, so the second hit
// overwrites what the first remembered.
TEST_F(HealthContactTest, ALaterEffectReplacesTheRememberedCopy) {
    start();
    random().queue(1);
    hit(player(), "ShotGBullet5");
    // A copy of the reference, not an alias of the field; an alias would follow the field to the
    // second freeze and the comparison below would always find them equal.
    const ObjectRef first = player().FreezeObj;
    random().queue(1);
    hit(player(), "ShotGBullet8");
    expect_rigged_draws_fit();
    ASSERT_TRUE(player().FreezeObj);
    EXPECT_FALSE(player().FreezeObj == first);
    EXPECT_TRUE(first) << "the earlier copy stays; only the reference moves on";
}

// Leben_ holds the maximum, and a heal cuts Leben off there. That is why the same heal does
// nothing at 50, brings 99999 down to 50 after AddHealth, and fills 47 up to 50 at the end.
TEST_F(HealthContactTest, HealNeverPassesTheMaximumAndUndoesAddHealth) {
    start();
    Health& h = player();
    hit(h, "ItemHeal");
    EXPECT_FLOAT_EQ(h.Leben, 50) << "a heal at full stays at the maximum";
    h.AddHealth();
    EXPECT_FLOAT_EQ(h.Leben, 99999);
    EXPECT_FLOAT_EQ(h.Leben_, 50);
    EXPECT_FLOAT_EQ(h.Slider_->value, 50) << "AddHealth leaves the bar alone";
    hit(h, "ItemHeal");
    EXPECT_FLOAT_EQ(h.Leben, 50) << "a heal after AddHealth lowers the hit points to the maximum";
    EXPECT_FLOAT_EQ(h.Slider_->value, 50);
    // Takes 3, so that the last heal starts below the maximum and has something to restore.
    hit(h, "ShotGBullet4");
    hit(h, "ItemHeal");
    EXPECT_FLOAT_EQ(h.Leben, 50);
}

// Goes through the engine's lookup by component and operation name instead of the C++ method, so
// renaming or dropping the registered operation fails here.
TEST_F(HealthContactTest, AddHealthIsReachableByName) {
    start();
    EXPECT_TRUE(engine().invoke(player_floor(), "Health", "AddHealth", {}));
    EXPECT_FLOAT_EQ(player().Leben, 99999);
}

struct ShieldCase {
    // The full name, prefix included, since shots and items are mixed here; the projectile table
    // above stores bare tags instead.
    const char* tag;  // a template name
    bool enemy_side;
    float expected_hp;
};

class ShieldedFloor : public HealthFixture, public ::testing::WithParamInterface<ShieldCase> {};

// Opens a shield contact, then sends one hit through it. A projectile or comet must leave 50,
// while the tornado, the gift and the lightning item must take their damage as if no shield were
// there.
TEST_P(ShieldedFloor, ShieldStopsProjectilesAndCometsOnly) {
    const ShieldCase& c = GetParam();
    random().queue(0);
    start();
    Health& h = floor(c.enemy_side);
    // Uses touch and not hit, because hit ends the contact at once and the end of a shield's
    // contact makes the floor vulnerable again.
    touch(h, "ItemShield");
    EXPECT_FALSE(h.BulletDamage);
    random().queue(3);  // the lightning item's draw: no side effect
    hit(h, c.tag);
    expect_rigged_draws_fit();
    EXPECT_NEAR(h.Leben, c.expected_hp, 1e-4);
}

// Unshielded, the comet would leave 36.7 on the player floor and 38 on the enemy floor, so 50
// shows that it was stopped. The others pass: the tornado takes 26.5, ItemGeschenk 20 and the
// lightning 12.
INSTANTIATE_TEST_SUITE_P(Tags, ShieldedFloor,
                         ::testing::Values(ShieldCase{"ShotGBullet8", false, 50}, ShieldCase{"ShotBullet8", true, 50},
                                           ShieldCase{"ItemKomet", false, 50}, ShieldCase{"ItemKomet", true, 50},
                                           ShieldCase{"ItemTornado", true, 23.5f},
                                           ShieldCase{"ItemGeschenk", false, 30},
                                           ShieldCase{"ItemLightning", true, 38}));

// The picture follows from the contact, not from the damage: the shot is stopped and Leben stays
// at 20, yet the floor must show stage 3.
TEST_F(HealthContactTest, AShieldedFloorStillChecksItsStageOnEveryContact) {
    start();
    Health& h = player();
    touch(h, "ItemShield");
    // A plain write to the field, which changes no picture by itself; the contact below has to do
    // that.
    h.Leben = 20;
    hit(h, "ShotGBullet3");
    EXPECT_FLOAT_EQ(h.Leben, 20);
    EXPECT_EQ(shown_picture(h), 3);
}

// All three contacts stay open, so the shield is up when the fire and the poison arrive. Their
// damage comes through in full and leaves 46.75.
TEST_F(HealthContactTest, FireAndPoisonTicksHurtAShieldedFloor) {
    start();
    Health& h = player();
    h.Fire = true;
    touch(h, "ItemShield");
    touch(h, "ItemFire");
    touch(h, "ItemPoison");
    EXPECT_FLOAT_EQ(h.Leben, 50 - 2 - 1.25f);
}

// The second shield still touches the floor when the first one ends, but BulletDamage is a single
// flag and goes back to true. The shot then proves that the flag is acted on: it takes its 3 and
// leaves 47.
TEST_F(HealthContactTest, TheEndOfEitherOfTwoShieldsMakesTheFloorVulnerable) {
    start();
    Health& h = player();
    GameObject& first = touch(h, "ItemShield");
    touch(h, "ItemShield");
    untouch(h, first);
    EXPECT_TRUE(h.BulletDamage) << "one flag, no count";
    hit(h, "ShotGBullet4");
    EXPECT_FLOAT_EQ(h.Leben, 47);
}

// One row for the lightning item: the rigged draw, the two flags that decide whether the draw has
// an effect, and what must be left.
struct StrikeCase {
    const char* name;
    int draw;
    bool fire;
    bool lightning;
    float expected_hp;
    Put effect;
};
void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.name; }

class LightningItem : public HealthFixture, public ::testing::WithParamInterface<StrikeCase> {};

// The strike takes 12 in every row; the draw then picks the extra. The flags matter after the
// draw, not before it: a number is drawn even when the effect it picks is switched off.
TEST_P(LightningItem, DamageThenOneDrawFromOneToThree) {
    const StrikeCase& c = GetParam();
    random().queue(0);
    start();
    Health& h = enemy();
    h.Fire = c.fire;
    h.Lightning = c.lightning;
    random().queue(c.draw);
    hit(h, "ItemLightning");
    expect_rigged_draws_fit();
    // The item must use up the one queued number in every row, also where nothing follows from it.
    EXPECT_EQ(random().queued(), 0u);
    EXPECT_FLOAT_EQ(h.Leben, c.expected_hp);
    EXPECT_EQ(static_cast<bool>(h.FireLittleObj), c.effect == Put::SmallFire);
    EXPECT_EQ(static_cast<bool>(h.LightningObj2), c.effect == Put::Flash);
    // Holds for every row. In TwoBurns the hit points end at 35 while the bar stays at 38, so the
    // bar has to be set after the strike and before the fire's 3.
    EXPECT_FLOAT_EQ(h.Slider_->value, 38) << "the bar shows the strike, not the extra fire damage";
}

// Draw 1 flashes if Lightning is set, draw 2 burns if Fire is set, draw 3 does nothing. The burn
// costs 50 - 12 - 3 = 35; the flash costs nothing here, unlike the flash of a GBullet2.
INSTANTIATE_TEST_SUITE_P(Draws, LightningItem,
                         ::testing::Values(StrikeCase{"OneFlashes", 1, true, true, 38, Put::Flash},
                                           StrikeCase{"OneWithoutLightning", 1, true, false, 38, Put::Nothing},
                                           StrikeCase{"TwoBurns", 2, true, true, 35, Put::SmallFire},
                                           StrikeCase{"TwoWithoutFire", 2, false, true, 38, Put::Nothing},
                                           StrikeCase{"ThreeNothing", 3, true, true, 38, Put::Nothing}),
                         CaseName{});

// The counterpart of the rows above, which use 1 to 3: a 4 has to be refused, so the bound is
// exclusive.
TEST_F(HealthContactTest, TheLightningItemDrawsBelowFour) {
    random().queue(0);
    start();
    random().queue(4);
    hit(enemy(), "ItemLightning");
    const auto error = random().take_error();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("from 1 up to but not including 4"), std::string::npos) << *error;
}

// Both items must start the same shake, so the camera has to be back at rest between them.
TEST_F(HealthContactTest, TornadoAndLightningShakeTheCameraHard) {
    random().queue(0);
    start();
    Animator& camera = *enemy().animCam;
    hit(enemy(), "ItemTornado");
    EXPECT_EQ(camera.state, "Shake1");
    run_for(0.5);
    // Without this the second check could pass on a shake left over from the tornado. The half
    // second is 30 frames.
    ASSERT_EQ(camera.state, "Idle");
    // A 3 has no side effect, so the shake can only come from the strike itself.
    random().queue(3);
    hit(enemy(), "ItemLightning");
    expect_rigged_draws_fit();
    EXPECT_EQ(camera.state, "Shake1");
}

// Only the end of a shield's contact may lift the protection. Here a heal's contact ends while the
// shield's is still open, and the floor must stay protected.
TEST_F(HealthContactTest, AContactEndOfOtherTagsChangesNothing) {
    start();
    Health& h = player();
    touch(h, "ItemShield");
    GameObject& plain = touch(h, "ItemHeal");
    untouch(h, plain);
    EXPECT_FALSE(h.BulletDamage);
}

}  // namespace
}  // namespace korvalin::test
