// Bad data is refused at load with the file, the object path and the reason,
// and nothing of the scene is built.
#include <gtest/gtest.h>

#include "core/probe.h"
#include "platform/core/assets.h"
#include "platform/core/reflection.h"
#include "platform/media/shape.h"

namespace korvalin::test {
namespace {

// Runs scenes from the fixture folder and scenes composed in memory through the engine's loading,
// and checks what is built or which error comes out. A table pairs each faulty scene with a piece
// of its expected message, and one parameterized test loads them all. The tests after it cover the
// limit of 64 object levels, templates, the palette, and loads requested while another scene
// stands. Errors arrive in two ways: load_now, parse_scene and the AssetLibrary constructor throw
// LoadError, while load and load_in_background leave the text in last_error. Each test makes its
// own engine or library, so no state passes between them.
struct BadData {
    // Serves both as the name to load and, with .json added, as the file name the error has to
    // contain.
    const char* scene;
    const char* message;  // a part of the error text
};

// Carries the parameter type and nothing else; the engine is built in the test body, fresh for
// each row.
class DataLoadingTest : public ::testing::TestWithParam<BadData> {};

TEST_P(DataLoadingTest, RefusedWithFilePathAndReason) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    const auto& p = GetParam();
    try {
        engine.scenes().load_now(p.scene);
        // FAIL returns from the test at once, so the check for an empty world below runs just for
        // scenes that were refused.
        FAIL() << "scene " << p.scene << " was accepted";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(p.message), std::string::npos) << what;
        if (std::string(p.scene) != "no_such_scene") {
            // The scene's file must be named even when the fault lies elsewhere: for
            // bad_template_content the text has to contain broken.json from the table and
            // bad_template_content.json from here.
            EXPECT_NE(what.find(std::string(p.scene) + ".json"), std::string::npos) << what;
        }
    }
    EXPECT_EQ(engine.world().size(), 0u) << "a refused scene must not be half built";
}

// No name generator is given, so the cases are numbered by position, and a row put in the middle
// shifts the numbers of those after it. Messages are matched as parts of the text, which lets
// several rows share one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataLoadingTest,
    ::testing::Values(
        BadData{"bad_component", "Root/Child: unknown component \"Nope\""},
        BadData{"bad_field", "component Probe has no field \"colour\""},
        BadData{"bad_type", "Probe.value needs a whole number"},
        BadData{"bad_reference", "Probe.other: reference \"Ghost\" resolves to nothing"},
        BadData{"bad_template", "template \"missing\""}, BadData{"bad_json", "not valid JSON"},
        BadData{"no_such_scene", "no file scenes/no_such_scene.json"},
        BadData{"bad_not_an_object", "a scene needs an \"objects\" list"},
        BadData{"bad_objects_not_a_list", "a scene needs an \"objects\" list"},
        BadData{"bad_scene_name", "\"name\" needs a text, not 7"},
        BadData{"bad_self_template", "template \"looping\" refers to itself"},
        BadData{"bad_template_content", "broken.json: Broken/Part: unknown component \"Nope\""},
        BadData{"bad_polygon_two_points", "A: Collider: points: a polygon needs 3 to 8 points, not 2"},
        BadData{"bad_polygon_nine_points", "a polygon needs 3 to 8 points, not 9"},
        BadData{"bad_polygon_on_a_line", "points lie on one line"},
        BadData{"bad_huge_position", "A: \"position\" needs numbers"}, BadData{"bad_number_overflow", "not valid JSON"},
        BadData{"bad_nan_position", "not valid JSON"},
        BadData{"bad_duplicate_key", "A: key \"value\" is given twice"},
        BadData{"bad_trailing_json", "not valid JSON: line 2, column 1"},
        BadData{"bad_int_range", "Probe.value needs a whole number from -2147483648 to 2147483647"},
        BadData{"bad_colour_range", "\"Shape.fill\" needs [r, g, b]"},
        BadData{"bad_colour_hex", "\"Shape.fill\" needs [r, g, b]"},
        BadData{"bad_colour_name", "\"Shape.fill\": the palette has no colour \"buton\""},
        BadData{"bad_binding_operation", "Button.onClick: Probe has no operation \"Launch\""},
        BadData{"bad_binding_target", "the target of a call is an object path, not 1"},
        BadData{"bad_binding_key", "a call has no key \"targte\""},
        BadData{"bad_scene_root_reference", "Probe.other: reference \".\" resolves to nothing"},
        BadData{"bad_body_type", "A: Body: bodyType is one of dynamic, kinematic, static, not \"floating\""},
        BadData{"bad_twin_template", "template \"twin\": two files have its name"},
        BadData{"bad_animator_transition", "\"after\" in \"Idle -> Open when after soon\" needs a number"}));

// A chain of `levels` objects, each the only child of the one before.
std::string nested_scene(int levels) {
    // For two levels the result is {"objects": [{"name": "L0", "children": [{"name": "L1",
    // "children": []}]}]}: the first loop opens both objects, the second closes them, and the
    // innermost keeps an empty list.
    std::string text = "{\"objects\": [";
    for (int i = 0; i < levels; ++i) text += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

TEST(DataLoading, ObjectsNestedTenThousandDeepAreRefusedNotOverflowingTheStack) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    try {
        // The tree comes straight from the JSON library, not from a scene file, whose reader has
        // its own bound of 256 nested lists and objects. Each object adds two such levels, so
        // 10000 objects would meet that bound first and the limit on objects would go untested.
        engine.assets().parse_scene(nlohmann::json::parse(nested_scene(10000)), "deep", "deep.json");
        FAIL() << "a scene nested 10000 deep was accepted";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        // rfind with position 0 tests for a prefix: the path in the message starts at the
        // outermost object.
        EXPECT_EQ(what.rfind("deep.json: L0/L1/L2/", 0), 0u) << what.substr(0, 200);
        // The quoted text is cut to 200 characters because the path in it may run through very
        // many objects.
        EXPECT_NE(what.find("objects nest deeper than 64 levels"), std::string::npos) << what.substr(0, 200);
    }
    EXPECT_EQ(engine.world().size(), 0u);
}

// Tests both sides of the boundary: 64 levels load and build, 65 are refused by the parser.
TEST(DataLoading, SixtyFourLevelsOfObjectsLoadAndBuild) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    const auto scene = engine.assets().parse_scene(nlohmann::json::parse(nested_scene(64)), "deep", "deep.json");
    engine.scenes().load_now(*scene);
    // One object for each level, as the chain has no siblings.
    EXPECT_EQ(engine.world().size(), 64u);
    std::string path = "L0";
    // Numbering starts at 0, so the deepest object is L63 and the path has 64 names.
    for (int i = 1; i < 64; ++i) path += "/L" + std::to_string(i);
    ASSERT_NE(engine.world().find(path), nullptr);
    EXPECT_THROW(engine.assets().parse_scene(nlohmann::json::parse(nested_scene(65)), "deeper", "deeper.json"),
                 LoadError);
}

TEST(DataLoading, ATemplateCountsItsOwnLevelsWhereItIsUsed) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    // The marker template is two levels deep: as the 63rd level it reaches 64, as the 64th it would reach 65.
    auto with_marker_at = [](int level) {
        // The loops run from 1 to level - 1, so M itself stands at the given level: for 63 there
        // are 62 plain objects, L1 to L62, above it.
        std::string text = "{\"objects\": [";
        for (int i = 1; i < level; ++i) text += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
        text += "{\"name\": \"M\", \"template\": \"marker\"}";
        for (int i = 1; i < level; ++i) text += "]}";
        return nlohmann::json::parse(text + "]}");
    };
    EXPECT_NO_THROW(engine.assets().parse_scene(with_marker_at(63), "ok", "ok.json"));
    try {
        engine.assets().parse_scene(with_marker_at(64), "deep", "deep.json");
        FAIL() << "the template's levels were not counted";
    } catch (const LoadError& e) {
        // The error has to name the template, since the scene's own text stays within 64 levels
        // and would not explain the refusal.
        EXPECT_NE(std::string(e.what()).find("with template \"marker\" the objects nest deeper than 64 levels"),
                  std::string::npos)
            << e.what();
    }
}

// Whether a data folder has a template is known without loading it; a broken
// file is a template that is there (loading it then says what is wrong).
TEST(DataLoading, TheDataFolderTellsWhichTemplatesItHas) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    EXPECT_TRUE(engine.assets().has_template("marker"));
    EXPECT_TRUE(engine.assets().has_template("broken"));
    EXPECT_FALSE(engine.assets().has_template("MusicManager"));
    EXPECT_FALSE(engine.assets().has_template(""));
}

TEST(DataLoading, ABackgroundLoadOfAFileWithAnOverlongNumberLeavesTheSceneStanding) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    engine.scenes().load_now("hooks");
    engine.scenes().load_in_background("bad_number_overflow");
    // With load_now the same file throws, as the table above expects. Here no exception may leave
    // frame(); the refusal has to show up in last_error within these three frames.
    for (int i = 0; i < 3; ++i) ASSERT_NO_THROW(engine.frame(kFrame));
    EXPECT_EQ(engine.scenes().active_name(), "hooks");
    EXPECT_NE(engine.world().find("A"), nullptr);
    EXPECT_NE(engine.scenes().last_error().find("bad_number_overflow.json: not valid JSON"), std::string::npos)
        << engine.scenes().last_error();
}

TEST(DataLoading, ARefusedLoadLeavesTheCurrentSceneStanding) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    engine.scenes().load_now("hooks");
    // This call reports no error by throwing, so the test runs one frame and then reads
    // last_error.
    engine.scenes().load("bad_field");
    engine.frame(kFrame);
    EXPECT_EQ(engine.scenes().active_name(), "hooks");
    EXPECT_NE(engine.world().find("A"), nullptr);
    EXPECT_NE(engine.scenes().last_error().find("bad_field.json"), std::string::npos);
}

// A colour field may name a colour of the data folder's palette.
TEST(DataLoading, AColourByNameIsThePalettesColour) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    engine.scenes().load_now("palette_colours");
    const Shape* shape = engine.world().find("A")->get<Shape>();
    ASSERT_NE(shape, nullptr);
    // These numbers must agree with the fixture data, so a change of the colours there has to be
    // repeated here. The last number is the alpha: 255 is opaque, 128 about half.
    EXPECT_EQ(shape->fill, (Color{0xc2, 0x57, 0x0a, 255}));
    EXPECT_EQ(shape->outline, (Color{0, 0, 0, 128}));
}

TEST(DataLoading, APaletteWithABadColourIsRefusedWithItsName) {
    // An empty registry will do, because the palette is refused while the library is being
    // constructed, before any scene or component is asked for.
    TypeRegistry types;
    try {
        // The two string literals are joined at compile time, so the macro has to expand to a
        // literal.
        AssetLibrary library(KORVALIN_CORE_FIXTURES "/bad_palette", types);
        FAIL() << "the palette was accepted";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("palette.json: \"button\""), std::string::npos) << what;
    }
}

TEST(DataLoading, TemplateCopyInASceneTakesOverridesAndKeepsItsChildren) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    engine.scenes().load_now("template_use");
    // Found by the name the scene gives the copy, not the one in the template.
    GameObject* m = engine.world().find("Renamed");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->get<Probe>()->label, "overridden");
    // Stops the test when the child is missing; otherwise a null child and a null reference would
    // compare equal below.
    ASSERT_NE(m->find_child("Mark"), nullptr);
    // A scene reference into the copy's children resolves to the copy's own child.
    EXPECT_EQ(engine.world().find("Pointer")->get<Probe>()->other.get(), m->find_child("Mark"));
}

}  // namespace
}  // namespace korvalin::test
