// The match's floor health: its own projectile tables (one row per tag and
// side, with the rigged effect roll), the contacts it ignores, its start
// values, and the gapless names of its tower when a floor falls.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/game.h"
#include "multiplayer/health_multiplayer.h"
#include "platform/physics/physics.h"
#include "support/log_errors.h"
#include "support/temp_folder.h"

namespace korvalin::test {
namespace {

// Seconds per frame at 60 frames a second.
constexpr float kStep = 1.0f / 60.0f;

// Tests build their floors, call start() once and then hit them. Damage is taken during the
// contact itself, so Leben can be read right after hit() without another frame. Effect rolls are
// steered by queueing the draws beforehand.
class HealthMultiplayerTest : public ::testing::Test {
protected:
    HealthMultiplayerTest() : game_(KORVALIN_GAME_ASSETS, folder_.path(), 3) { engine().log().set_echo(false); }
    void TearDown() override {
        // A queued draw that does not fit its roll leaves an error behind. A test that provokes
        // one on purpose has to take it itself, or it fails here.
        const auto error = engine().random().take_error();
        EXPECT_FALSE(error.has_value()) << error.value_or("");
        log_errors_.check(engine().log());
    }

    Engine& engine() { return game_.engine(); }

    // A floor of the match: own (the opponent's projectiles hurt it) or the opponent's.
    HealthMultiplayer& floor(const std::string& name, bool opponent, bool fire = true, bool lightning = true) {
        GameObject& o = engine().create_object(name);
        auto& h = engine().add_component<HealthMultiplayer>(o);
        // Set before start(), so the flags are in place when the floor runs its first frame.
        h.Gegner = opponent;
        h.Fire = fire;
        h.Lightning = lightning;
        return h;
    }
    // The first frame gives the floors their start values, among them the 50 Leben the tests count
    // down from. Call it after the floors are made and before the first hit.
    void start() { engine().frame(kStep); }
    void hit(Health& h, const std::string& tag) {
        GameObject& shot = engine().create_object("Shot");
        // The tag has to be on the shot before the contact begins, because the floor judges the
        // contact by it.
        shot.set_tag(tag);
        engine().physics().force_begin(h.object(), shot);
        engine().physics().force_end(h.object(), shot);
        engine().world().destroy(shot);
    }

private:
    // Declared before game_, which is built on its path; members are destroyed in reverse order,
    // so the folder also outlives the game.
    TempFolder folder_{"korvalin-match-health"};
    Game game_;
    LogErrorCheck log_errors_;
};

// One line of the damage tables: base is taken on each hit, bound is the exclusive upper limit of
// the effect roll, and extra is what a draw of 1 takes on top. An extra of 0 means that the roll
// is made but costs no further health at once.
struct Row {
    const char* tag;
    bool opponent;
    float base;
    std::optional<int> bound;  // none: the roll is closed for this floor's flags
    float extra;
    bool fire = true, lightning = true;
};
// Found by googletest through the namespace of Row; it makes a failing row readable in the output.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.tag << (r.opponent ? " on the opponent's floor" : " on an own floor");
}

class MatchProjectiles : public HealthMultiplayerTest, public ::testing::WithParamInterface<Row> {};

// With the effect (a draw of 1), without it (the highest draw the bound
// allows), and the bound itself refused as a draw.
TEST_P(MatchProjectiles, BaseDamageThenTheRollOfItsBound) {
    const Row& r = GetParam();
    HealthMultiplayer& with = floor("A", r.opponent, r.fire, r.lightning);
    HealthMultiplayer& without = floor("B", r.opponent, r.fire, r.lightning);
    start();
    // With the roll closed the base is the whole damage: GBullet1 with Fire off leaves 50 - 1.75 =
    // 48.25.
    if (!r.bound) {
        hit(with, r.tag);
        EXPECT_FLOAT_EQ(with.Leben, 50 - r.base);
        EXPECT_EQ(engine().random().queued(), 0u);
        return;
    }
    // A draw of 1 brings the effect: GBullet1 leaves 50 - 1.75 - 3 = 45.25.
    engine().random().queue(1);
    hit(with, r.tag);
    EXPECT_FLOAT_EQ(with.Leben, 50 - r.base - r.extra);
    engine().random().queue(*r.bound - 1);
    hit(without, r.tag);
    // For a bound of 7 the highest draw is 6 and has no effect. For a bound of 2 it is 1, the
    // effect itself, so GBullet3 leaves 50 - 3 - 3 = 44 on this floor too.
    EXPECT_FLOAT_EQ(without.Leben, 50 - r.base - (*r.bound - 1 == 1 ? r.extra : 0));
    EXPECT_FALSE(engine().random().take_error().has_value()) << "a draw below the bound fits";
    // Together with the accepted draw before it this pins the bound exactly: for 7, a 6 fits and a
    // 7 is refused.
    engine().random().queue(*r.bound);
    hit(without, r.tag);
    EXPECT_TRUE(engine().random().take_error().has_value()) << "the bound itself is never drawn";
}

// The two sides are not mirror images: GBullet1 does 1.75 where Bullet1 does 2, and GBullet7 rolls
// below 5 where Bullet7 rolls below 6. Number 4 has no row because it makes no roll. The rows with
// nullopt switch off the one flag their shot depends on.
INSTANTIATE_TEST_SUITE_P(
    Tables, MatchProjectiles,
    ::testing::Values(
        // Own floors: the opponent's shots.
        Row{"GBullet1", false, 1.75f, 7, 3}, Row{"GBullet2", false, 2, 6, 2.5f}, Row{"GBullet3", false, 3, 2, 3},
        Row{"GBullet5", false, 3.5f, 15, 0}, Row{"GBullet6", false, 3.75f, 10, 0}, Row{"GBullet7", false, 4, 5, 4},
        Row{"GBullet8", false, 4, 15, 0}, Row{"GBullet1", false, 1.75f, std::nullopt, 0, false, true},
        Row{"GBullet7", false, 4, std::nullopt, 0, true, false},
        // The opponent's floors: the own shots.
        Row{"Bullet1", true, 2, 7, 1.75f}, Row{"Bullet2", true, 2, 5, 2}, Row{"Bullet3", true, 3, 2, 3},
        Row{"Bullet5", true, 3.5f, 15, 0}, Row{"Bullet6", true, 3.75f, 10, 0}, Row{"Bullet7", true, 4, 6, 4},
        Row{"Bullet8", true, 4, 15, 0}, Row{"Bullet2", true, 2, std::nullopt, 0, true, false}));

TEST_F(HealthMultiplayerTest, BulletFourAlwaysSetsAFireWithoutADraw) {
    HealthMultiplayer& own = floor("A", false);
    HealthMultiplayer& other = floor("B", true);
    start();
    // Nothing is queued: 3 for the shot and 3 for the fire are certain and leave 44.
    hit(own, "GBullet4");
    hit(other, "Bullet4");
    EXPECT_FLOAT_EQ(own.Leben, 50 - 3 - 3);
    EXPECT_FLOAT_EQ(other.Leben, 50 - 3 - 3);
}

TEST_F(HealthMultiplayerTest, EachSideIgnoresItsOwnShotsAndEveryCometOrGift) {
    HealthMultiplayer& own = floor("A", false);
    HealthMultiplayer& other = floor("B", true);
    start();
    for (const char* tag : {"Bullet3", "Komet", "Geschenk"}) hit(own, tag);
    for (const char* tag : {"GBullet3", "Komet", "Geschenk"}) hit(other, tag);
    EXPECT_FLOAT_EQ(own.Leben, 50);
    EXPECT_FLOAT_EQ(other.Leben, 50);
}

TEST_F(HealthMultiplayerTest, StartValuesWithoutSavesAndAShieldThatStopsOnlyShots) {
    HealthMultiplayer& own = floor("A", false);
    HealthMultiplayer& other = floor("B", true);
    // Set before the first frame, to show that the start values overwrite Heal on the own floor
    // but not on the opponent's.
    other.Heal = 0.5f;
    start();
    EXPECT_FLOAT_EQ(own.Heal, 11.125f);
    EXPECT_FLOAT_EQ(other.Heal, 0.5f) << "the opponent's heal keeps its set value";
    EXPECT_FLOAT_EQ(other.TornadoDamage, 26.5f);
    EXPECT_FLOAT_EQ(other.LightningDamage, 12);
    GameObject& shield = engine().create_object("Shield");
    shield.set_tag("Shield");
    // This contact is begun and not ended, so the shield stands for the rest of the test.
    engine().physics().force_begin(other.object(), shield);
    hit(other, "Bullet8");
    EXPECT_FLOAT_EQ(other.Leben, 50);
    // The tornado passes the shield and leaves 23.5; the lightning after it leaves 11.5.
    hit(other, "Tornado");
    EXPECT_FLOAT_EQ(other.Leben, 50 - 26.5f);
    engine().random().queue(3);  // the strike leaves nothing more
    hit(other, "Lightning");
    EXPECT_FLOAT_EQ(other.Leben, 50 - 26.5f - 12);
}

TEST_F(HealthMultiplayerTest, AFallenFloorLeavesTheNamesAboveGapless) {
    HealthMultiplayer* floors[4];
    for (int n = 1; n <= 4; ++n) floors[n - 1] = &floor("Tower " + std::to_string(n), false);
    start();
    // Low enough for one hit: the base damage of 4 takes it from 1 to below zero.
    floors[1]->Leben = 1;
    hit(*floors[1], "GBullet8");  // the freeze roll: a draw above 1 leaves none
    // The fall and the renaming are complete after this one frame. floors[1] is not used again, as
    // its floor is gone.
    engine().frame(kStep);
    EXPECT_EQ(engine().world().find("Tower 4"), nullptr);
    EXPECT_EQ(floors[0]->object().name(), "Tower 1");
    // The array keeps the building order while the names move down: the third floor built is now
    // "Tower 2" and the fourth "Tower 3".
    EXPECT_EQ(floors[2]->object().name(), "Tower 2");
    EXPECT_EQ(floors[3]->object().name(), "Tower 3");
}

}  // namespace
}  // namespace korvalin::test
