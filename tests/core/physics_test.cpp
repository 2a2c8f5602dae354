// Physics as the battle uses it: trigger contacts reported to both sides with
// persist each step, and stacked floors that fall when one below goes.
#include <gtest/gtest.h>

#include "core/probe.h"
#include "platform/physics/body.h"
#include "platform/physics/physics.h"

namespace korvalin::test {
namespace {

struct PhysicsTest : ::testing::Test {
    Journal journal;
    Engine engine{probe_config()};
    PhysicsTest() {
        Probe::journal = &journal;
        engine.log().set_echo(false);
    }
    ~PhysicsTest() override { Probe::journal = nullptr; }

    GameObject& box(const std::string& name, Vec3 at, Vec2 size, const std::string& body_type, bool trigger) {
        GameObject& o = engine.create_object(name);
        o.local().position = at;
        engine.add_component<Probe>(o).label = name;
        if (!body_type.empty()) {
            auto& b = engine.add_component<Body>(o);
            b.type = body_type;
            b.fixed_rotation = true;
        }
        auto& c = engine.add_component<Collider>(o);
        c.size = size;
        c.trigger = trigger;
        return o;
    }
};

TEST_F(PhysicsTest, TriggerOverlapIsReportedToBothWithPersistEachStep) {
    box("Sensor", {0, 0, 0}, {2, 2}, "", true);  // a trigger area without a body
    GameObject& ball = box("Ball", {0, 3, 0}, {0.5f, 0.5f}, "dynamic", false);
    ball.get<Body>()->gravity_scale = 0;
    ball.get<Body>()->set_velocity({0, -3});
    run_for(engine, 0.8);  // the edges meet after about 0.58 s
    EXPECT_EQ(journal.count("Sensor enter Ball"), 1);
    EXPECT_EQ(journal.count("Ball enter Sensor"), 1);
    const int stays = journal.count("Sensor stay Ball");
    engine.frame(kFrame);  // one frame = one fixed step at 60 Hz
    EXPECT_EQ(journal.count("Sensor stay Ball"), stays + 1);
    run_for(engine, 2.0);
    EXPECT_EQ(journal.count("Ball exit Sensor"), 1);
    EXPECT_EQ(journal.count("Sensor exit Ball"), 1);
}

TEST_F(PhysicsTest, CopyCreatedOverlappingReportsTheBeginAtTheNextStep) {
    box("Floor", {0, 0, 0}, {2, 1}, "dynamic", false).get<Body>()->gravity_scale = 0;
    engine.frame(kFrame);
    box("Heal", {0, 0, -15}, {1, 1}, "", true);
    EXPECT_EQ(journal.count("Floor enter Heal"), 0);
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("Floor enter Heal"), 1);
}

TEST_F(PhysicsTest, AttachedTriggerFollowsItsFallingParentAndTouchesIt) {
    box("Ground", {0, -1, 0}, {20, 1}, "", false);
    GameObject& floor = box("Floor", {0, 3, 0}, {2, 1}, "dynamic", false);
    GameObject& shield = box("Shield", {0, 3, -15}, {1, 1}, "", true);
    shield.set_parent(&floor);
    run_for(engine, 2.0);
    EXPECT_NEAR(floor.position().y, 0, 0.05);
    EXPECT_NEAR(shield.position().y, floor.position().y, 1e-4);
    EXPECT_EQ(journal.count("Floor enter Shield"), 1);
    EXPECT_EQ(journal.count("Floor exit Shield"), 0) << "the attached trigger stays in contact while both fall";
}

TEST_F(PhysicsTest, StackedFloorsFallWhenTheOneBelowIsDestroyed) {
    box("Ground", {0, -0.5f, 0}, {20, 1}, "", false);
    GameObject& f1 = box("Floor1", {0, 0.5f, 0}, {2, 1}, "dynamic", false);
    GameObject& f2 = box("Floor2", {0, 1.5f, 0}, {2, 1}, "dynamic", false);
    GameObject& f3 = box("Floor3", {0, 2.5f, 0}, {2, 1}, "dynamic", false);
    run_for(engine, 1.0);
    EXPECT_NEAR(f2.position().y, 1.5, 0.05);
    engine.world().destroy(f1);
    run_for(engine, 2.0);
    EXPECT_NEAR(f2.position().y, 0.5, 0.05) << "the floor above drops into the free place";
    EXPECT_NEAR(f3.position().y, 1.5, 0.05);
}

TEST_F(PhysicsTest, NoStepsUnderTimeScaleZero) {
    GameObject& f = box("Faller", {0, 10, 0}, {1, 1}, "dynamic", false);
    engine.frame(kFrame);
    const float y = f.position().y;
    engine.set_time_scale(0);
    run_for(engine, 1.0);
    EXPECT_EQ(f.position().y, y);
}

}  // namespace
}  // namespace korvalin::test
