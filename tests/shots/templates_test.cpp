// The shipped projectile and hazard templates: each loads, and each
// projectile carries its side's tag, its kind's colour and splash, and
// flies as a trigger on a physics body.
#include <filesystem>

#include "battle/bullet.h"
#include "battle/komet.h"
#include "battle/spawn_komet.h"
#include "platform/media/shape.h"
#include "platform/physics/body.h"
#include "shots/shots_support.h"

namespace korvalin::test {
namespace {

using TemplatesTest = ShotsTest;

// The file name without its extension serves as the template name, so a stray file in either
// folder fails here too.
TEST_F(TemplatesTest, EveryProjectileAndHazardTemplateLoads) {
    int files = 0;
    for (const char* folder : {"projectiles", "hazards"})
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(KORVALIN_ASSETS) /
                                                                 "templates/battle" / folder)) {
            ++files;
            EXPECT_NO_THROW(engine().assets().template_blueprint(e.path().stem().string())) << e.path().filename();
        }
    // Without a minimum, empty folders would pass with nothing checked. It is a lower bound, so
    // adding templates does not break the test.
    EXPECT_GE(files, 16 + 4);
}

// What one projectile kind must look like; both sides are held to the same look.
struct KindLook {
    int kind;
    Color colour;
    const char* splash;  // "Yellow", "Blue", "Green" or none
};

// Compared exactly with the shape's fill, alpha included, so a retinted template needs its new
// value here.
constexpr Color kRed{219, 34, 41, 255}, kYellow{246, 238, 39, 255}, kBlue{39, 203, 244, 255}, kGreen{51, 217, 39, 255};

class ProjectileTemplate : public ShotsTest, public ::testing::WithParamInterface<std::tuple<bool, KindLook>> {};

// The name is built from side and kind and doubles as the expected tag: enemy with kind 3 gives
// "GBullet3". Nothing runs a frame, so the checks see the shot as make() left it.
TEST_P(ProjectileTemplate, CarriesItsSideKindColourAndSplash) {
    const auto [enemy, look] = GetParam();
    const std::string name = (enemy ? "GBullet" : "Bullet") + std::to_string(look.kind);
    GameObject& shot = make(name, {0, 0, 1});
    EXPECT_EQ(shot.tag(), name);
    const Bullet* b = shot.get<Bullet>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Gegner, enemy);
    EXPECT_TRUE(b->Explosion);
    EXPECT_TRUE(b->Ex);
    // The string_view makes this compare text; two const char* would compare addresses. An empty
    // splash expects all three flags to be false.
    EXPECT_EQ(b->Yellow, std::string_view(look.splash) == "Yellow");
    EXPECT_EQ(b->Blue, std::string_view(look.splash) == "Blue");
    EXPECT_EQ(b->Green, std::string_view(look.splash) == "Green");
    // The splash template matters only where its flag is set, so the other names are left
    // unchecked.
    if (b->Yellow) {
        EXPECT_EQ(b->YellowP.name, "SplashYellow");
    }
    if (b->Blue) {
        EXPECT_EQ(b->BlueP.name, "SplashBlue");
    }
    if (b->Green) {
        EXPECT_EQ(b->GreenP.name, "SplashGreen");
    }
    // Asserted before use, because a missing component would otherwise be a null dereference
    // instead of a failed test.
    ASSERT_NE(shot.get<Shape>(), nullptr);
    EXPECT_EQ(shot.get<Shape>()->fill, look.colour);
    ASSERT_NE(shot.get<Body>(), nullptr);
    ASSERT_NE(shot.get<Collider>(), nullptr);
    EXPECT_TRUE(shot.get<Collider>()->trigger);
    EXPECT_GT(b->speed, 0);
}

// Two sides times eight kinds give 16 cases.
INSTANTIATE_TEST_SUITE_P(AllKinds, ProjectileTemplate,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(KindLook{1, kRed, ""}, KindLook{2, kYellow, "Yellow"},
                                                              KindLook{3, kRed, ""}, KindLook{4, kRed, ""},
                                                              KindLook{5, kBlue, "Blue"}, KindLook{6, kGreen, "Green"},
                                                              KindLook{7, kYellow, "Yellow"},
                                                              KindLook{8, kBlue, "Blue"})));

// Pairs each shower with its comet and checks that both name the same side, since a shower
// dropping the other side's comet would still load.
TEST_F(TemplatesTest, ShowersDropTheirOwnSidesComets) {
    for (const auto& [shower, comet, enemy] :
         {std::tuple{"KometShower", "Komet", false}, std::tuple{"MeteorShower", "Meteor", true}}) {
        GameObject& o = make(shower, {0, 0, -25});
        const auto* s = o.get<SpawnKomet>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Gegner, enemy) << shower;
        EXPECT_EQ(s->KometObj.name, comet);
        EXPECT_EQ(s->Spawnpoint.size(), 5u);
        GameObject& c = make(comet, {0, 20, 0});
        // Both sides' comets carry the tag "Komet", even the one named "Meteor", so only Gegner
        // tells them apart.
        EXPECT_EQ(c.tag(), "Komet");
        ASSERT_NE(c.get<Komet>(), nullptr);
        EXPECT_EQ(c.get<Komet>()->Gegner, enemy) << comet;
    }
}

}  // namespace
}  // namespace korvalin::test
