// What a floor derives when its scene starts: its maximum, the bar, and the
// modifiers both sides take from the saved upgrades.
#include <gtest/gtest.h>

#include "battle/health_fixture.h"
#include "progress/keys.h"

namespace korvalin::test {
namespace {

using HealthStartTest = HealthFixture;

TEST_F(HealthStartTest, MaximumAndBarComeFromTheTemplateHitPoints) {
    // Changed before start(), which derives the maximum and both bar values from whatever Leben
    // holds at that moment.
    player().Leben = 80;
    start();
    EXPECT_FLOAT_EQ(player().Leben_, 80);
    ASSERT_TRUE(player().Slider_);
    EXPECT_FLOAT_EQ(player().Slider_->maxValue, 80);
    EXPECT_FLOAT_EQ(player().Slider_->value, 80);
    EXPECT_TRUE(player().animCam) << "the animator of the object tagged MainCamera";
    EXPECT_EQ(player().animCam.object(), engine().world().find("Main Camera")->ref());
}

TEST_F(HealthStartTest, WithoutAnySavedKeyTheDefaultsApply) {
    random().queue(0);  // the enemy floor's sampled player floor
    start();
    expect_rigged_draws_fit();
    EXPECT_FLOAT_EQ(player().Heal, 11.125f);
    EXPECT_FLOAT_EQ(enemy().Heal, 0);
    // The enemy's tornado follows 25 + 15 x value and its lightning 10 + 20 x value. With 0.1 and
    // no saved key they give 26.5 and 12, while the comet's value stays a plain factor for the
    // hit.
    EXPECT_FLOAT_EQ(enemy().TornadoDamage, 26.5f);
    EXPECT_FLOAT_EQ(enemy().LightningDamage, 12);
    EXPECT_FLOAT_EQ(enemy().KometDamage, 0.2f);
    EXPECT_FLOAT_EQ(enemy().ShootD, 0);
    EXPECT_EQ(enemy().Items2, 0);
    EXPECT_EQ(enemy().Level, 0);
    // The player's floors keep their template values for the enemy's items.
    EXPECT_FLOAT_EQ(player().TornadoDamage, 0.1f);
    EXPECT_FLOAT_EQ(player().LightningDamage, 0.1f);

    // The same values as hits: a comet takes 10 x (0.2 + 1) from an enemy floor.
    hit(enemy(), "ItemKomet");
    // 10 x 1.2 = 12 leaves 38, and the tornado's 26.5 then leaves 11.5.
    EXPECT_FLOAT_EQ(enemy().Leben, 38);
    hit(enemy(), "ItemTornado");
    EXPECT_FLOAT_EQ(enemy().Leben, 11.5f);
    hit(player(), "ItemGeschenk");
    hit(player(), "ItemHeal");
    // 50 - 20 + 11.125.
    EXPECT_FLOAT_EQ(player().Leben, 41.125f);
}

struct HealCase {
    const char* name;
    bool enemy_side;
    float upgrade;  // "Item1Upgrade"; below 0: absent
    int level;      // "Level"; below 0: absent
    float expected_heal;
};
void PrintTo(const HealCase& c, std::ostream* os) { *os << c.name; }

class HealDerivation : public HealthFixture, public ::testing::WithParamInterface<HealCase> {};

// The player's heal is 10 + 15 x upgrade, whatever the level. The enemy's is 0.075 for each whole
// ten of levels: level 25 holds two tens and gives 0.15.
TEST_P(HealDerivation, HealComesFromTheUpgradeOrFromWholeTensOfLevels) {
    const HealCase& c = GetParam();
    // A negative number stands for a missing key because 0 is a real saved value with another
    // result: a saved 0 heals 10, no key heals 11.125. The keys must be written before start(),
    // which reads them.
    if (c.upgrade >= 0) store().WriteFloat(keys::ItemUpgrade("1"), c.upgrade);
    if (c.level >= 0) store().WriteInt(keys::Level, c.level);
    start();
    EXPECT_NEAR(floor(c.enemy_side).Heal, c.expected_heal, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, HealDerivation,
    ::testing::Values(HealCase{"PlayerNoKey", false, -1, 30, 11.125f}, HealCase{"PlayerUpgradeZero", false, 0, -1, 10},
                      HealCase{"PlayerUpgradeHalf", false, 0.5f, -1, 17.5f},
                      HealCase{"PlayerUpgradeFull", false, 1, -1, 25},
                      HealCase{"EnemyIgnoresTheHealUpgrade", true, 1, -1, 0}, HealCase{"EnemyLevel9", true, -1, 9, 0},
                      HealCase{"EnemyLevel10", true, -1, 10, 0.075f}, HealCase{"EnemyLevel19", true, -1, 19, 0.075f},
                      HealCase{"EnemyLevel25", true, -1, 25, 0.15f}, HealCase{"EnemyLevel30", true, -1, 30, 0.225f}),
    CaseName{});

TEST_F(HealthStartTest, EnemyItemDamagesFollowTheSavedUpgrades) {
    store().WriteFloat(keys::ItemUpgrade("7"), 1);
    store().WriteFloat(keys::ItemUpgrade("8"), 0.5f);
    store().WriteFloat(keys::ItemUpgrade("9a"), 0.4f);
    start();
    // 25 + 15 x 1 for the tornado; the lightning below is 10 + 20 x 0.5.
    EXPECT_FLOAT_EQ(enemy().TornadoDamage, 40);
    EXPECT_FLOAT_EQ(enemy().LightningDamage, 20);
    EXPECT_FLOAT_EQ(enemy().KometDamage, 0.4f);
    hit(enemy(), "ItemKomet");
    // 50 - 10 x (0.4 + 1).
    EXPECT_FLOAT_EQ(enemy().Leben, 36);
    // The player's floors read none of these.
    EXPECT_FLOAT_EQ(player().TornadoDamage, 0.1f);
    EXPECT_FLOAT_EQ(player().KometDamage, 0.2f);
}

TEST_F(HealthStartTest, WithoutUpgradeKeysTheTemplateValuesEnterTheFormulas) {
    // Must be set before start(), which replaces each field with the result of its own formula: 25
    // + 15 x 0.2 = 28 and 10 + 20 x 0.5 = 20.
    enemy().TornadoDamage = 0.2f;
    enemy().LightningDamage = 0.5f;
    start();
    EXPECT_FLOAT_EQ(enemy().TornadoDamage, 28);
    EXPECT_FLOAT_EQ(enemy().LightningDamage, 20);
}

// One draw picks the sampled player floor for both fills.
class SampledFloor : public HealthFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SampledFloor, OneDrawSelectsBothFillsOfTheSameFloor) {
    const int sampled = GetParam();
    for (int f = 0; f < 4; ++f) {
        // One fill rises with the floor number and the other falls, so reading the two from
        // different floors, or swapping the keys, would show. Floor 1 holds 0.4 and 0.6, which
        // gives Items2 = 4 and ShootD = 0.25 x 0.6 = 0.15.
        store().WriteFloat(keys::Fillamount3(f), 0.2f * static_cast<float>(f + 1));
        store().WriteFloat(keys::Fillamount1(f), 0.2f * static_cast<float>(4 - f));
    }
    random().queue(sampled);
    start();
    expect_rigged_draws_fit();
    // The queued number was used up, so the draw really took place.
    EXPECT_EQ(random().queued(), 0u);
    EXPECT_EQ(enemy().Items2, 2 * (sampled + 1));
    EXPECT_NEAR(enemy().Items, 2.0f * static_cast<float>(sampled + 1), 1e-5);
    EXPECT_NEAR(enemy().ShootD, 0.05f * static_cast<float>(4 - sampled), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Floors, SampledFloor, ::testing::Values(0, 1, 2, 3));

TEST_F(HealthStartTest, TheSampledFloorIsDrawnFromZeroToThree) {
    // One past the highest floor number. The rigged generator records an error that names the
    // bound it was asked for, which pins the range of the draw.
    random().queue(4);
    start();
    const auto error = random().take_error();
    ASSERT_TRUE(error.has_value()) << "4 lies outside a draw of 0 up to but not including 4";
    EXPECT_NE(error->find("up to but not including 4"), std::string::npos) << *error;
}

struct FillCase {
    float fill;
    int items2;
};

class EffectFill : public HealthFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(EffectFill, ItemsTwoIsTenTimesTheFillTruncated) {
    store().WriteFloat(keys::Fillamount3(1), GetParam().fill);
    // Must name the same floor as the key written above, or the fill would not be read.
    random().queue(1);
    start();
    expect_rigged_draws_fit();
    EXPECT_EQ(enemy().Items2, GetParam().items2);
    EXPECT_FLOAT_EQ(enemy().ShootD, 0) << "no Fillamount1 key for the sampled floor";
}

// The tenths check that rounding in the product costs no step, since truncation would turn a
// result just under 6 into 5. 0.55 gives 5.5 and is cut to 5.
INSTANTIATE_TEST_SUITE_P(Steps, EffectFill,
                         ::testing::Values(FillCase{0, 0}, FillCase{0.2f, 2}, FillCase{0.4f, 4}, FillCase{0.6f, 6},
                                           FillCase{0.8f, 8}, FillCase{1, 10}, FillCase{0.55f, 5}));

TEST_F(HealthStartTest, MissingKeysOfTheSampledFloorLeaveNoBonus) {
    // Floor 0 has full fills, so falling back to it would show as Items2 = 10 and ShootD = 0.25
    // instead of zeros.
    store().WriteFloat(keys::Fillamount3(0), 1);
    store().WriteFloat(keys::Fillamount1(0), 1);
    random().queue(3);  // floor 3 has no keys
    start();
    expect_rigged_draws_fit();
    EXPECT_EQ(enemy().Items2, 0);
    EXPECT_FLOAT_EQ(enemy().ShootD, 0);
}

TEST_F(HealthStartTest, BothFillsAtOneMakeBulletFiveCostThreePointFiveWithAFreezeOneIn19) {
    store().WriteFloat(keys::Fillamount3(2), 1);
    store().WriteFloat(keys::Fillamount1(2), 1);
    // The draw in start() has to use this number before the freeze rolls below queue theirs.
    random().queue(2);
    start();
    expect_rigged_draws_fit();
    ASSERT_EQ(enemy().Items2, 10);
    ASSERT_FLOAT_EQ(enemy().ShootD, 0.25f);

    random().queue(19);  // the highest number of 1..19: no freeze
    hit(enemy(), "ShotBullet5");
    expect_rigged_draws_fit();
    EXPECT_FLOAT_EQ(enemy().Leben, 46.5f);
    EXPECT_FALSE(enemy().FreezeObj);

    // 1 is the number that freezes. The hit costs 3.5 with or without the freeze: 50, 46.5, 43.
    random().queue(1);
    hit(enemy(), "ShotBullet5");
    expect_rigged_draws_fit();
    EXPECT_FLOAT_EQ(enemy().Leben, 43);
    EXPECT_TRUE(enemy().FreezeObj);

    // A number just past the range makes the generator report the bound, which proves the odds
    // without many random hits.
    random().queue(20);  // outside 1..19: the roll's bound is 20
    hit(enemy(), "ShotBullet5");
    const auto error = random().take_error();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("from 1 up to but not including 20"), std::string::npos) << *error;
}

}  // namespace
}  // namespace korvalin::test
