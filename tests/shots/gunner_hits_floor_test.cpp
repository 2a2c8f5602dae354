// A small level end to end: the enemy gunner fires at the player's floor, the
// projectile flies by physics, hits, and the floor loses the damage of the
// projectile's kind.
#include "battle/health.h"
#include "shots/shots_support.h"

namespace korvalin::test {
namespace {

struct Kind {
    int kind;
    float damage;  // of "GBullet" + kind on a player's floor
};

class GunnerHitsFloor : public ShotsTest, public ::testing::WithParamInterface<Kind> {
protected:
    // The JSON strings below keep their layout as data: no formatting.
    // clang-format off
    static std::string level(int kind) {
        // The floor's effect slots take shipped effect templates; its fire and
        // lightning flags are off, so only the base damage can act.
        const std::string pictures = R"("children": [{"name": "P0"}, {"name": "P1", "active": false}, {"name": "P2", "active": false},
                                                      {"name": "P3", "active": false}, {"name": "P4", "active": false}, {"name": "P5", "active": false}])";
        auto health = [](const std::string& floor, bool enemy) {
            return R"({"type": "Health", "Leben": 50, "Gegner": )" + std::string(enemy ? "true" : "false") + R"(,
                "Obj": [")" + floor + R"(/P0", ")" + floor + R"(/P1", ")" + floor + R"(/P2", ")" + floor + R"(/P3", ")" + floor +
                   R"(/P4", ")" + floor + R"(/P5"],
                "FireLittle": "Explosion", "LightningObj": "Current", "Poison": "SplashGreen", "Freeze": "FreezeEffect",
                "Particle": "Explosion", "Fire": false, "Lightning": false})";
        };
        return "[" + std::string(kCamera) + R"(,
            {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Collider", "size": [40, 1]}]},
            {"name": "Tower 1", "tag": "Tower", "position": [-7, 0.7, 0],
             "components": [{"type": "Body", "fixed_rotation": true}, {"type": "Collider", "size": [2.4, 1.4]}, )" +
               health("Tower 1", false) + "], " + pictures + R"(},
            {"name": "TurmGegner", "children": [
              {"name": "GegnerTurm1", "tag": "Gegner", "position": [7, 0.7, 0],
               "components": [{"type": "Body", "fixed_rotation": true}, {"type": "Collider", "size": [2.4, 1.4]}, )" +
               health("TurmGegner/GegnerTurm1", true) + R"(],
               "children": [{"name": "P0"}, {"name": "P1", "active": false}, {"name": "P2", "active": false},
                            {"name": "P3", "active": false}, {"name": "P4", "active": false}, {"name": "P5", "active": false},
                 {"name": "Waffe", "position": [0, 1.0, 0],
                  "components": [{"type": "Collider", "size": [1, 0.6], "trigger": true},
                    {"type": "SchießenGegner", "FirePoint": "TurmGegner/GegnerTurm1/Waffe/Drehteil/FirePoint",
                     "Waffedrehen": "TurmGegner/GegnerTurm1/Waffe/Drehteil", "Muni": "GBullet)" + std::to_string(kind) +
               R"(", "Particle": "MuzzleFlash", "Shoottime": 3}],
                  "children": [{"name": "Drehteil", "children": [{"name": "FirePoint", "position": [0.7, 0, 0], "rotation": 90}]}]}]}]}])";
    }
    // clang-format on
};

TEST_P(GunnerHitsFloor, TheFloorLosesTheDamageOfTheProjectilesKind) {
    build(level(GetParam().kind));
    Sightings shots = Sightings::tagged("GBullet" + std::to_string(GetParam().kind));
    Sightings explosions = Sightings::named("Explosion");
    watch(shots);
    watch(explosions);
    const Health& floor = component<Health>("Tower 1");
    // The first shot leaves at 0.66 + 0.5 + the interval (3 s, jittered by -0.25 to +0.2).
    while (shots.count() == 0 && now() < 6) frame();
    ASSERT_EQ(shots.count(), 1u);
    EXPECT_FLOAT_EQ(floor.Leben, 50);
    const ObjectRef shot = shots.objects[0];
    const Vec3 from = shots.positions[0];
    while (shot && now() < 10) frame();
    ASSERT_FALSE(shot) << "the projectile never arrived";

    EXPECT_NEAR(floor.Leben, 50 - GetParam().damage, 1e-4);
    // It flew the whole way: the impact lies at the floor's right face (x = -5.8).
    ASSERT_EQ(explosions.count(), 1u);
    EXPECT_GT(from.x, 6);
    EXPECT_NEAR(explosions.positions[0].x + 0.25f, -5.8f, 0.5f);
    EXPECT_FLOAT_EQ(explosions.positions[0].z, -12.5f);
    EXPECT_FLOAT_EQ(component<Health>("GegnerTurm1").Leben, 50) << "the gunner's own floor is not hurt";
}

INSTANTIATE_TEST_SUITE_P(Kinds, GunnerHitsFloor,
                         ::testing::Values(Kind{1, 1.75f}, Kind{2, 2.33f}, Kind{3, 3}, Kind{4, 3}, Kind{5, 3.25f},
                                           Kind{6, 3.5f}, Kind{7, 3.75f}, Kind{8, 4}),
                         [](const auto& p) { return "GBullet" + std::to_string(p.param.kind); });

}  // namespace
}  // namespace korvalin::test
