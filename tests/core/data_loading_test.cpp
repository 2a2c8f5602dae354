// Bad data is refused at load with the file, the object path and the reason,
// and nothing of the scene is built.
#include <gtest/gtest.h>

#include "core/probe.h"

namespace korvalin::test {
namespace {

struct BadData {
    const char* scene;
    const char* message;  // a part of the error text
};

class DataLoadingTest : public ::testing::TestWithParam<BadData> {};

TEST_P(DataLoadingTest, RefusedWithFilePathAndReason) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    const auto& p = GetParam();
    try {
        engine.scenes().load_now(p.scene);
        FAIL() << "scene " << p.scene << " was accepted";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(p.message), std::string::npos) << what;
        if (std::string(p.scene) != "no_such_scene") {
            EXPECT_NE(what.find(std::string(p.scene) + ".json"), std::string::npos) << what;
        }
    }
    EXPECT_EQ(engine.world().size(), 0u) << "a refused scene must not be half built";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataLoadingTest,
    ::testing::Values(BadData{"bad_component", "Root/Child: unknown component \"Nope\""},
                      BadData{"bad_field", "component Probe has no field \"colour\""},
                      BadData{"bad_type", "Probe.value needs a whole number"},
                      BadData{"bad_reference", "Probe.other: reference \"Ghost\" resolves to nothing"},
                      BadData{"bad_template", "template \"missing\""},
                      BadData{"bad_json", "not valid JSON"},
                      BadData{"no_such_scene", "no file scenes/no_such_scene.json"}));

TEST(DataLoading, ARefusedLoadLeavesTheCurrentSceneStanding) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    engine.scenes().load_now("hooks");
    engine.scenes().load("bad_field");
    engine.frame(kFrame);
    EXPECT_EQ(engine.scenes().active_name(), "hooks");
    EXPECT_NE(engine.world().find("A"), nullptr);
    EXPECT_NE(engine.scenes().last_error().find("bad_field.json"), std::string::npos);
}

TEST(DataLoading, TemplateCopyInASceneTakesOverridesAndKeepsItsChildren) {
    Engine engine(probe_config());
    engine.log().set_echo(false);
    engine.scenes().load_now("template_use");
    GameObject* m = engine.world().find("Renamed");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->get<Probe>()->label, "overridden");
    ASSERT_NE(m->find_child("Mark"), nullptr);
    // A scene reference into the copy's children resolves to the copy's own child.
    EXPECT_EQ(engine.world().find("Pointer")->get<Probe>()->other.get(), m->find_child("Mark"));
}

}  // namespace
}  // namespace korvalin::test
