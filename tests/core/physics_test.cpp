// Physics as the battle uses it: trigger contacts reported to both sides with
// persist each step, and stacked floors that fall when one below goes.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/probe.h"
#include "platform/physics/body.h"
#include "platform/physics/physics.h"

namespace korvalin::test {
namespace {

// The destructor body runs before the members are destroyed, so Probe::journal is null by the time
// the engine goes, and hooks called during its teardown record nothing. The journal is set before
// a test builds its first object, so events from the first Awake on are kept.
struct PhysicsTest : ::testing::Test {
    Journal journal;
    Engine engine{probe_config()};
    PhysicsTest() {
        Probe::journal = &journal;
        engine.log().set_echo(false);
    }
    ~PhysicsTest() override { Probe::journal = nullptr; }

    // Builds a root object with a Probe labelled by its own name, so that a journal line reads
    // "label event other". An empty body_type leaves the Body out and gives a collider alone,
    // which the tests use for fixed blocks and trigger areas. Settings are written before the next
    // frame, which is when the simulated body is made.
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
    // The gap closes when the centres are 1 + 0.25 apart: (3 - 1.25) / 3 = 0.58 s. At 0.8 s the
    // ball is at y 0.6, still inside the sensor.
    run_for(engine, 0.8);  // the edges meet after about 0.58 s
    EXPECT_EQ(journal.count("Sensor enter Ball"), 1);
    EXPECT_EQ(journal.count("Ball enter Sensor"), 1);
    // Taken as a base, because the number of steps since the contact began is not fixed by the
    // test; only the growth by one per step is.
    const int stays = journal.count("Sensor stay Ball");
    engine.frame(kFrame);  // one frame = one fixed step at 60 Hz
    EXPECT_EQ(journal.count("Sensor stay Ball"), stays + 1);
    // The ball leaves at y -1.25, after 4.25 / 3 = 1.42 s in all, so 2.8 s is well past the exit.
    run_for(engine, 2.0);
    EXPECT_EQ(journal.count("Ball exit Sensor"), 1);
    EXPECT_EQ(journal.count("Sensor exit Ball"), 1);
}

// An object's contacts are found by its own key, whether it is the smaller
// or the larger key of the pair: each ends once, on both sides.
TEST_F(PhysicsTest, DestroyingAnObjectEndsEachOfItsContactsOnce) {
    // Left covers x from -2 to -1 and Middle from -1.5 to 1.5, an overlap of 0.5; Right mirrors
    // it. The two triggers do not reach each other, which leaves exactly two contacts. Middle is
    // made between them.
    box("Left", {-1.5f, 0, 0}, {1, 1}, "", true);
    GameObject& middle = box("Middle", {0, 0, 0}, {3, 2}, "", false);  // a static block
    box("Right", {1.5f, 0, 0}, {1, 1}, "", true);
    engine.frame(kFrame);
    engine.frame(kFrame);
    ASSERT_EQ(journal.count("Left enter Middle"), 1);
    ASSERT_EQ(journal.count("Right enter Middle"), 1);
    ASSERT_EQ(engine.physics().contact_count(), 2u);
    engine.world().destroy(middle);
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("Left exit Middle"), 1);
    EXPECT_EQ(journal.count("Right exit Middle"), 1);
    EXPECT_EQ(engine.physics().contact_count(), 0u);
    // A new block in the same place must raise fresh enters, while the exit count for Middle stays
    // at one: a pair left behind in either index would upset one of the two.
    box("Again", {0, 0, 0}, {3, 2}, "", false);
    run_for(engine, 0.1);
    EXPECT_EQ(journal.count("Left enter Again"), 1) << "the ended pairs are gone from both indexes";
    EXPECT_EQ(journal.count("Right enter Again"), 1);
    EXPECT_EQ(journal.count("Left exit Middle"), 1);
}

// A follower never moves by the simulation: it sleeps once the step that found
// its overlaps is over, and a move by hand wakes it for the step that follows.
TEST_F(PhysicsTest, AFollowerSleepsOnceItsOverlapsAreFoundAndWakesWhenMoved) {
    box("Block", {0, 0, 0}, {3, 2}, "", false);
    GameObject& trigger = box("Trigger", {0, 0, 0}, {1, 1}, "", true);
    const auto trigger_awake = [&] {
        for (b2Body* b = engine.physics().box2d().GetBodyList(); b; b = b->GetNext())
            if (Physics::key_of(*b) == physics_key(trigger.id())) return b->IsAwake();
        ADD_FAILURE() << "the trigger has no body";
        return true;
    };
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("Trigger enter Block"), 1);
    EXPECT_FALSE(trigger_awake());
    trigger.local().position = {10, 0, 0};
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("Trigger exit Block"), 1);
    EXPECT_FALSE(trigger_awake());
    trigger.local().position = {0.5f, 0, 0};
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("Trigger enter Block"), 2);
}

// Box2D tests a contact only while one of its bodies is awake, and neither a
// static block nor a trigger area at rest is: a block that comes to lie over
// a trigger which has rested a while is still reported, however it comes.
TEST_F(PhysicsTest, ABlockThatComesOverATriggerAtRestIsReported) {
    enum class Comes { Made, Moved, Shown, TriggerShown };
    const std::pair<const char*, Comes> cases[] = {
        {"made over it", Comes::Made},
        {"moved over it", Comes::Moved},
        {"shown over it", Comes::Shown},
        {"the trigger shown under it", Comes::TriggerShown},
    };
    for (const auto& [how, comes] : cases) {
        SCOPED_TRACE(how);
        journal.lines.clear();
        GameObject& trigger = box("Trigger", {0, 0, 0}, {1, 1}, "", true);
        GameObject* block = nullptr;
        if (comes != Comes::Made) {
            block = &box("Block", {comes == Comes::Moved ? 10.0f : 0.0f, 0, 0}, {3, 2}, "", false);
            if (comes == Comes::Shown) block->set_active(false);
            if (comes == Comes::TriggerShown) trigger.set_active(false);
        }
        run_for(engine, 1.0);  // longer than Box2D keeps a body awake at rest
        ASSERT_EQ(journal.count("Trigger enter Block"), 0);
        if (comes == Comes::Made) block = &box("Block", {0, 0, 0}, {3, 2}, "", false);
        if (comes == Comes::Moved) block->local().position = {0, 0, 0};
        if (comes == Comes::Shown) block->set_active(true);
        if (comes == Comes::TriggerShown) trigger.set_active(true);
        run_for(engine, 0.1);
        EXPECT_EQ(journal.count("Trigger enter Block"), 1);
        EXPECT_EQ(journal.count("Block enter Trigger"), 1);
        engine.world().destroy(trigger);
        engine.world().destroy(*block);
        engine.frame(kFrame);
    }
}

TEST_F(PhysicsTest, CopyCreatedOverlappingReportsTheBeginAtTheNextStep) {
    box("Floor", {0, 0, 0}, {2, 1}, "dynamic", false).get<Body>()->gravity_scale = 0;
    engine.frame(kFrame);
    // The z of -15 does not keep the two apart: contacts are found in x and y only. Creating the
    // object reports nothing by itself, so the count is still 0 until a frame has run.
    box("Heal", {0, 0, -15}, {1, 1}, "", true);
    EXPECT_EQ(journal.count("Floor enter Heal"), 0);
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("Floor enter Heal"), 1);
}

TEST_F(PhysicsTest, AttachedTriggerFollowsItsFallingParentAndTouchesIt) {
    box("Ground", {0, -1, 0}, {20, 1}, "", false);
    GameObject& floor = box("Floor", {0, 3, 0}, {2, 1}, "dynamic", false);
    // Made at the same x and y as Floor. The later check expects no vertical offset between them,
    // so attaching it has to keep its world position, not its local one.
    GameObject& shield = box("Shield", {0, 3, -15}, {1, 1}, "", true);
    shield.set_parent(&floor);
    run_for(engine, 2.0);
    // Ground's top is at -1 + 0.5 = -0.5, and Floor's centre rests half a unit above it, at 0.
    EXPECT_NEAR(floor.position().y, 0, 0.05);
    EXPECT_NEAR(shield.position().y, floor.position().y, 1e-4);
    EXPECT_EQ(journal.count("Floor enter Shield"), 1);
    EXPECT_EQ(journal.count("Floor exit Shield"), 0) << "the attached trigger stays in contact while both fall";
}

TEST_F(PhysicsTest, StackedFloorsFallWhenTheOneBelowIsDestroyed) {
    // The top of Ground is at y 0, so the three floors start exactly stacked with centres at 0.5,
    // 1.5 and 2.5. The first second shows that the stack stands by itself before anything is
    // removed.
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
    // The first frame makes the body and starts the fall, so the height is taken after it. From
    // there the comparison is exact, since a single step would already change y.
    engine.frame(kFrame);
    const float y = f.position().y;
    engine.set_time_scale(0);
    run_for(engine, 1.0);
    EXPECT_EQ(f.position().y, y);
}

TEST_F(PhysicsTest, PushesAndVelocitiesMoveABodyAndGravityPullsIt) {
    GameObject& puck = box("Puck", {0, 0, 0}, {1, 1}, "dynamic", false);  // 1 x 1 at density 1: mass 1
    Body& body = *puck.get<Body>();
    body.gravity_scale = 0;
    body.set_velocity({2, 0});  // before its body exists: applied when it is made
    engine.frame(kFrame);
    EXPECT_NEAR(body.velocity().x, 2, 1e-4);
    body.AddImpulse({0, 3});  // a change of velocity at once: impulse / mass
    EXPECT_NEAR(body.velocity().y, 3, 1e-4);
    // 60 / 1 * 1/60 = 1, which takes x from 2 to 3.
    body.AddForce({60, 0});  // over the next step: force / mass * step
    engine.frame(kFrame);
    EXPECT_NEAR(body.velocity().x, 3, 1e-3);
    EXPECT_NEAR(body.velocity().y, 3, 1e-3) << "no gravity on this body";
    engine.frame(kFrame);
    EXPECT_NEAR(body.velocity().x, 3, 1e-3) << "a force acts for one step only";

    GameObject& stone = box("Stone", {10, 0, 0}, {1, 1}, "dynamic", false);
    engine.physics().set_gravity({0, -20});
    engine.frame(kFrame);  // the body is made and takes its first step
    run_for(engine, 0.5);
    // One frame and then 30 more make 31 steps, each adding -20 / 60: about -10.33. The distance
    // is near 20 / 2 * (31/60)^2 = 2.67, so the limit of -2.4 below leaves some room.
    EXPECT_NEAR(stone.get<Body>()->velocity().y, -20 * 31 / 60.0, 0.05);
    EXPECT_LT(stone.position().y, -2.4f);
}

TEST_F(PhysicsTest, AnObjectFarOutsideTheWorldGetsNoBodyAndTheRestGoesOn) {
    // 3e38 is still a finite float, just under the type's largest value, so a check for infinity
    // alone would let it through.
    GameObject& far = box("Far", {3e38f, 3e38f, 0}, {1, 1}, "dynamic", false);
    GameObject& near = box("Near", {0, 10, 0}, {1, 1}, "dynamic", false);
    run_for(engine, 0.5);
    EXPECT_EQ(engine.physics().body_count(), 1u);
    EXPECT_TRUE(engine.log().contains("\"Far\" at (3e+38, 3e+38) is outside the physics world"));
    EXPECT_LT(near.position().y, 9.5f) << "the other body still falls";
    EXPECT_EQ(far.position().x, 3e38f);
}

TEST_F(PhysicsTest, ABodyMovedOutsideTheWorldStaysBehindWithOneError) {
    GameObject& crate = box("Crate", {0, 0, 0}, {1, 1}, "dynamic", false);
    crate.get<Body>()->gravity_scale = 0;
    engine.frame(kFrame);
    crate.set_position({1e30f, 0, 0});
    // Twelve frames pass with the object asked to be far outside, yet the log may hold one error
    // only, not one per step.
    run_for(engine, 0.2);
    EXPECT_NEAR(crate.position().x, 0, 1e-3) << "the simulation keeps the body where it was";
    int errors = 0;
    // The comparison gives 0 or 1, so this counts the lines that contain the text.
    for (const auto& line : engine.log().lines()) errors += line.find("outside the physics world") != std::string::npos;
    EXPECT_EQ(errors, 1);
    crate.set_position({2, 0, 0});
    engine.frame(kFrame);
    EXPECT_NEAR(crate.position().x, 2, 1e-3) << "a move back inside is followed again";
}

TEST_F(PhysicsTest, AHugeColliderAndPushesThatAreNotNumbersDoNotStopThePhysics) {
    box("Ground", {0, -1, 0}, {3e38f, 3e38f}, "", false);
    GameObject& ball = box("Ball", {0, 5e4f, 0}, {1, 1}, "dynamic", false);
    Body& body = *ball.get<Body>();
    // All four calls come before the first frame, so the body does not exist yet and the values
    // have to be held or dropped until it is made.
    body.AddForce({NAN, 0});
    body.set_velocity({INFINITY, 0});
    body.AddImpulse({0, -INFINITY});
    body.set_angular_velocity(NAN);
    run_for(engine, 0.5);
    EXPECT_TRUE(std::isfinite(ball.position().x));
    EXPECT_TRUE(std::isfinite(ball.position().y));
    // Compared exactly: with no sideways push left, nothing may move x at all. For y only
    // finiteness is asked, because the ball starts inside the area the ground's size describes.
    EXPECT_EQ(ball.position().x, 0) << "the pushes that are not numbers were dropped";
}

TEST_F(PhysicsTest, APolygonFlattenedByItsScaleStandsInAsABox) {
    GameObject& o = engine.create_object("Flat");
    // A y scale of 0 turns (0, 0), (1, 0), (0, 1) into (0, 0), (1, 0), (0, 0). The points are fine
    // as written and fail only once scaled, so the check has to run on the scaled ones. The object
    // still gets its body.
    o.local().scale = {1, 0, 1};
    auto& c = engine.add_component<Collider>(o);
    c.shape = "polygon";
    c.points = {0, 0, 1, 0, 0, 1};
    run_for(engine, 0.1);
    EXPECT_EQ(engine.physics().body_count(), 1u);
    EXPECT_TRUE(engine.log().contains("\"Flat\": polygon collider as scaled: the polygon's points lie on one line"));
}

// The trigger callbacks of one step come in the order Box2D finds the new
// contacts, which follows the order the moved bodies are synced in. After a
// restart that order must not depend on the bodies of the scene before: a
// replay of a level plays in a world that never had them.
TEST_F(PhysicsTest, OneStepsTriggerCallbacksAfterARestartComeInTheOrderOfAFreshWorld) {
    // Triggers at rest beside the blocks, all moved onto them in one frame.
    const auto moved_together = [this](Engine& e) {
        std::vector<GameObject*> triggers;
        for (int i = 0; i < 12; ++i) {
            const float x = static_cast<float>(i) * 3;
            GameObject& block = e.create_object("Block" + std::to_string(i));
            block.local().position = {x, 0, 0};
            e.add_component<Probe>(block).label = block.name();
            e.add_component<Collider>(block).size = {1, 1};
            GameObject& trigger = e.create_object("Trigger" + std::to_string(i));
            trigger.local().position = {x, 5, 0};
            e.add_component<Probe>(trigger).label = trigger.name();
            auto& area = e.add_component<Collider>(trigger);
            area.size = {1, 1};
            area.trigger = true;
            triggers.push_back(&trigger);
        }
        e.frame(kFrame);
        journal.lines.clear();
        for (GameObject* t : triggers) t->local().position.y = 0;
        e.frame(kFrame);
        return journal.lines;
    };

    // A bigger scene first: its bodies make the physics layer's tables grow.
    for (int i = 0; i < 300; ++i) {
        GameObject& o = engine.create_object("Crowd");
        o.local().position = {static_cast<float>(i % 30) * 2, static_cast<float>(i / 30) * 2 + 20, 0};
        engine.add_component<Collider>(o).size = {1, 1};
    }
    engine.frame(kFrame);
    engine.clear_scene();
    ASSERT_TRUE(engine.physics().restart_if_empty());
    const World::IdAllocation ids = engine.world().id_allocation();
    const std::vector<std::string> after_restart = moved_together(engine);

    Engine fresh{probe_config()};
    fresh.log().set_echo(false);
    fresh.world().restore_id_allocation(ids);  // the same ids, so the same keys
    const std::vector<std::string> in_fresh_world = moved_together(fresh);

    ASSERT_EQ(std::count_if(in_fresh_world.begin(), in_fresh_world.end(),
                            [](const std::string& l) { return l.find(" enter ") != std::string::npos; }),
              24);
    EXPECT_EQ(after_restart, in_fresh_world);
}

TEST(PolygonProblem, NamesWhatKeepsPointsFromMakingAPolygon) {
    EXPECT_EQ(polygon_problem({0, 0, 1, 0, 0, 1}), std::nullopt);
    // Sixteen numbers are eight points, the most allowed. They are not in outline order and (0, 0)
    // lies inside the hull of the others, so neither order nor convexity is asked of the input.
    EXPECT_EQ(polygon_problem({0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 1.5f, -0.5f, 0.5f, 0.2f, -0.3f, 1.2f, 0.4f}),
              std::nullopt);
    EXPECT_EQ(polygon_problem({0, 0, 1, 0, 0}), "polygon points are pairs x, y: 5 numbers is an odd count");
    EXPECT_EQ(polygon_problem({0, 0, 1, 0}), "a polygon needs 3 to 8 points, not 2");
    // Nine equal points are also no polygon by shape, so the expected text shows that the count is
    // checked first.
    EXPECT_EQ(polygon_problem(std::vector<float>(18, 0.0f)), "a polygon needs 3 to 8 points, not 9");
    EXPECT_NE(polygon_problem({0, 0, 1, 1, 3, 3}), std::nullopt) << "on one line";
    EXPECT_NE(polygon_problem({0, 0, 0.001f, 0, 0, 0.001f}), std::nullopt) << "closer than Box2D merges points";
    EXPECT_NE(polygon_problem({0, 0, 1, 0, 0, NAN}), std::nullopt);
}

// Contacts call only the trigger callbacks a type has: one it keeps from
// Component is skipped, one it or a base of it overrides is called.
struct ExitHeard : Component {
    static constexpr std::string_view kTypeName = "ExitHeard";
    void OnTriggerExit(GameObject&) override {}
};
struct EnterHeard : ExitHeard {
    static constexpr std::string_view kTypeName = "EnterHeard";
    void OnTriggerEnter(GameObject&) override {}
};
struct NothingHeard : Component {
    static constexpr std::string_view kTypeName = "NothingHeard";
};

TEST(TriggerHooks, TypesKnowWhichTriggerCallbacksTheyHave) {
    TypeRegistry types;
    types.add<Probe>();
    types.add<ExitHeard>();
    types.add<EnterHeard>();
    types.add<NothingHeard>();
    struct Case {
        std::string_view type;
        bool enter, stay, exit;
    };
    for (const Case& c : {Case{"Probe", true, true, true}, Case{"ExitHeard", false, false, true},
                          Case{"EnterHeard", true, false, true}, Case{"NothingHeard", false, false, false}}) {
        const TypeInfo* info = types.find(c.type);
        ASSERT_NE(info, nullptr) << c.type;
        EXPECT_EQ(info->has_trigger_enter, c.enter) << c.type;
        EXPECT_EQ(info->has_trigger_stay, c.stay) << c.type;
        EXPECT_EQ(info->has_trigger_exit, c.exit) << c.type;
    }
}

}  // namespace
}  // namespace korvalin::test
