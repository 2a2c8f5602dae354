// Floor data is checked when it is loaded: six damage-stage pictures and
// every effect template, or the scene is refused with a message that says so.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "battle/health_fixture.h"

namespace korvalin::test {
namespace {

using nlohmann::json;
using HealthLoadTest = HealthFixture;

// A scene with one player floor whose Health takes `overrides`.
json floor_scene(const json& overrides) {
    // Works on a copy, and sets the type last so that no override can replace it.
    json health = overrides;
    health["type"] = "Health";
    // The arrays are spelled out because nlohmann/json guesses the kind of a brace list: a list of
    // pairs that each begin with a string becomes an object.
    return json{{"objects", json::array({json{{"name", "Tower 1"},
                                              {"template", "TestPlayerFloor"},
                                              {"components", json::array({health})}}})}};
}

struct RefusedCase {
    const char* name;
    // Laid over the Health of the template TestPlayerFloor; a null takes away a value that the
    // template supplies.
    json overrides;
    // Only a part of the message; the test searches for it in the whole text.
    const char* message;
};
// Keeps GoogleTest from printing the whole JSON of a case in its failure messages.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedFloor : public HealthFixture, public ::testing::WithParamInterface<RefusedCase> {};

// Parsing alone must refuse the scene, before any object is made from it. The message has to name
// both the fault and the object, so that someone who edits a level can find the place.
TEST_P(RefusedFloor, IsRefusedAtLoadWithAClearMessage) {
    const RefusedCase& c = GetParam();
    try {
        engine().assets().parse_scene(floor_scene(c.overrides), "refused", "refused.json");
        // Leaves the test by returning, not by throwing, so the handler below does not see it. An
        // exception of another type is not caught here and fails the test as well.
        FAIL() << "the scene was accepted";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
        EXPECT_NE(what.find("Tower 1"), std::string::npos) << "names the object: " << what;
    }
}

// The pictures are counted by filled entries. SevenPictures repeats Pic5 and is still counted as
// 7, while AnEmptyPicture has six entries with one null and is reported as 5. UnknownTemplate
// differs from NoParticle: a name is given but leads to no template, so the message must quote
// that name.
INSTANTIATE_TEST_SUITE_P(
    Data, RefusedFloor,
    ::testing::Values(RefusedCase{"FivePictures",
                                  {{"Obj",
                                    {"Tower 1/Pics/Pic0", "Tower 1/Pics/Pic1", "Tower 1/Pics/Pic2", "Tower 1/Pics/Pic3",
                                     "Tower 1/Pics/Pic4"}}},
                                  "6 damage-stage pictures (Obj), not 5"},
                      RefusedCase{"SevenPictures",
                                  {{"Obj",
                                    {"Tower 1/Pics/Pic0", "Tower 1/Pics/Pic1", "Tower 1/Pics/Pic2", "Tower 1/Pics/Pic3",
                                     "Tower 1/Pics/Pic4", "Tower 1/Pics/Pic5", "Tower 1/Pics/Pic5"}}},
                                  "6 damage-stage pictures (Obj), not 7"},
                      RefusedCase{"AnEmptyPicture",
                                  {{"Obj",
                                    {"Tower 1/Pics/Pic0", "Tower 1/Pics/Pic1", nullptr, "Tower 1/Pics/Pic3",
                                     "Tower 1/Pics/Pic4", "Tower 1/Pics/Pic5"}}},
                                  "6 damage-stage pictures (Obj), not 5"},
                      RefusedCase{"NoSmallFire", {{"FireLittle", nullptr}}, "effect template FireLittle"},
                      RefusedCase{"NoLightningFlash", {{"LightningObj", nullptr}}, "effect template LightningObj"},
                      RefusedCase{"NoPoisonCloud", {{"Poison", nullptr}}, "effect template Poison"},
                      RefusedCase{"NoFreeze", {{"Freeze", nullptr}}, "effect template Freeze"},
                      RefusedCase{"NoParticle", {{"Particle", nullptr}}, "effect template Particle"},
                      RefusedCase{"UnknownTemplate", {{"Particle", "NoSuchDebris"}}, "NoSuchDebris"}),
    CaseName{});

// The object has no template, so nothing fills in the pictures or effects. Only the exception's
// type is checked, which leaves open which of the missing parts is reported first.
TEST_F(HealthLoadTest, AFloorWithoutAnyHealthDataIsRefused) {
    const json scene{
        {"objects", json::array({json{{"name", "Bare"}, {"components", json::array({{{"type", "Health"}}})}}})}};
    EXPECT_THROW(engine().assets().parse_scene(scene, "bare", "bare.json"), LoadError);
}

// The counterpart of the refused cases: the same scene builder with a harmless override must pass.
// Otherwise a mistake in floor_scene itself could make every refusal above look right.
TEST_F(HealthLoadTest, ACompleteFloorIsAccepted) {
    EXPECT_NO_THROW(engine().assets().parse_scene(floor_scene(json::object({{"Leben", 80}})), "ok", "ok.json"));
}

// Compares the whole list, order included, so a field that is added, renamed or moved in the
// registration must be changed here too. Scene data addresses the fields by these names, Obj and
// FireLittle among them.
TEST_F(HealthLoadTest, EveryRegisteredFieldIsReachableByItsName) {
    const TypeInfo* type = engine().types().find("Health");
    // Ends the test when the type is missing, since the loop below dereferences it.
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const auto& f : type->fields) names.push_back(f.name);
    const std::vector<std::string> expected{"Obj",           "Leben",         "Leben_",
                                            "Gegner",        "FireLittle",    "LightningObj",
                                            "Poison",        "Freeze",        "verschiebung",
                                            "FireLittleObj", "LightningObj2", "PoisonObj",
                                            "FreezeObj",     "randFire",      "Fire",
                                            "Lightning",     "Heal",          "Firebool",
                                            "Poisonbool",    "TornadoDamage", "LightningDamage",
                                            "KometDamage",   "BulletDamage",  "animCam",
                                            "Particle",      "AudioRiss",     "Level",
                                            "Items",         "Items2",        "ShootD",
                                            "SlideAnim",     "Slider_",       "SlideJa"};
    EXPECT_EQ(names, expected);
    // The contact tests call this operation by name through the engine.
    EXPECT_NE(type->operation("AddHealth"), nullptr);
}

// The game's own effect templates load and look like something.
class GameEffectTemplates : public ::testing::TestWithParam<const char*> {};

// Loads the templates from the game's own assets, not from the test fixtures, and without starting
// a game. A template passes when a Shape or ParticleEffect sits anywhere in its tree.
TEST_P(GameEffectTemplates, LoadWithAShapeOrParticles) {
    // Filled before the asset library is built on it, and declared first so that it is destroyed
    // after the library.
    TypeRegistry types;
    register_engine_types(types);
    register_game_types(types);
    AssetLibrary assets(KORVALIN_GAME_ASSETS, types);
    const auto blueprint = assets.template_blueprint(GetParam());
    ASSERT_NE(blueprint, nullptr);
    bool looks = false;
    // A std::function and not a plain auto lambda, because the body calls itself by name for the
    // children.
    std::function<void(const ObjectBlueprint&)> visit = [&](const ObjectBlueprint& node) {
        for (const auto& c : node.components)
            looks = looks || c.type->name == "Shape" || c.type->name == "ParticleEffect";
        for (const auto& child : node.children) visit(*child);
    };
    // Starts at the root and goes down, so a template whose root is an empty holder passes if one
    // of its children has something to show.
    visit(*blueprint);
    EXPECT_TRUE(looks);
}

INSTANTIATE_TEST_SUITE_P(Effects, GameEffectTemplates,
                         ::testing::Values("FireLittle", "LightningFlash", "PoisonCloud", "FloorDebris"));

}  // namespace
}  // namespace korvalin::test
