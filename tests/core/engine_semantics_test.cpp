// The engine behaviour that game components rely on: hook order, waits under
// the time scale, timers, deferred destruction and handles.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/probe.h"
#include "support/log_errors.h"

namespace korvalin::test {
namespace {

// Drives a real engine frame by frame and compares what its components counted, what Probe wrote
// to the journal and what reached the log. The components below supply the cases: one counts
// finished waits, one throws out of a timer and a routine, one asks for a scene load in the middle
// of a frame. The fixture registers them beside Probe and points Probe's static journal at its
// own. Order matters in the tests: a frame must run before Start has set any routine handle, and a
// destroyed object goes only when the next frame ends.
class Waiter : public Component {
public:
    static constexpr std::string_view kTypeName = "Waiter";
    int game_ticks = 0, real_ticks = 0;
    RoutineHandle game_routine, real_routine;
    void Start() override {
        game_routine = start_routine(count(false));
        real_routine = start_routine(count(true));
    }
    // Each pass suspends first and counts after it resumes, so a tick stands for one finished
    // wait, not for a frame. The loop has no exit of its own: the routine ends only when it is
    // stopped from outside.
    Routine count(bool real) {
        for (;;) {
            if (real) {
                co_await wait_real(0.5);
                ++real_ticks;
            } else {
                co_await wait(0.5);
                ++game_ticks;
            }
        }
    }
};

// Fails on purpose: its timer on the second tick, its routine after one wait.
class Faulty : public Component {
public:
    static constexpr std::string_view kTypeName = "Faulty";
    int timer_ticks = 0, routine_steps = 0, updates = 0;
    void Start() override {
        // First call after 0.1 s, then every 0.1 s, so the throw comes at 0.2 s. The count is
        // raised before the test for 2, so a timer that was not cancelled would go on to 3 and
        // show up in the test.
        repeat(0.1, 0.1, [this] {
            if (++timer_ticks == 2) throw std::runtime_error("the timer broke");
        });
        start_routine(fail_later());
    }
    void Update() override { ++updates; }
    Routine fail_later() {
        co_await wait(0.15);
        // Counted before the throw, so a value of 1 proves that the routine resumed from its wait,
        // and did so once.
        ++routine_steps;
        throw 42;  // not even a std::exception
    }
};

// Loads a scene at once from its Start, or from a routine one frame later.
class EagerLoader : public Component {
public:
    static constexpr std::string_view kTypeName = "EagerLoader";
    // Start reads this, so it must be set between add_component and the first frame.
    bool from_routine = false;
    void Start() override {
        if (from_routine) start_routine(load_later());
        else load();
    }
    Routine load_later() {
        co_await next_frame();
        load();
    }
    // When the engine refuses, the exception leaves through whichever caller is running, Start or
    // the routine, and the engine logs it for this component.
    void load() { engine().scenes().load_now("hooks"); }
};

struct EngineTest : ::testing::Test {
    Journal journal;
    // The lambda is called on the spot, because the config must be complete before the engine is
    // constructed from it. The types added here are those the tests attach to objects, besides
    // Probe.
    Engine engine{[] {
        EngineConfig c = probe_config();
        c.register_types = [](TypeRegistry& t) {
            register_probe(t);
            t.add<Waiter>();
            t.add<Faulty>();
            t.add<EagerLoader>();
        };
        return c;
    }()};
    EngineTest() {
        Probe::journal = &journal;
        engine.log().set_echo(false);
    }
    // A destructor's body runs before the members are destroyed, so the pointer is already null
    // while the engine takes down the objects that are left.
    ~EngineTest() override { Probe::journal = nullptr; }
    // Any error the engine logged and the test did not allow fails it.
    LogErrorCheck log_errors;
    // TearDown runs after the test body and before the fixture's destructor, so the engine and its
    // log still exist here. A test that provokes an error has to call allow() for it first.
    void TearDown() override { log_errors.check(engine.log()); }
    // Makes an object whose journal lines begin with its own name, as in "Panel start". The label
    // is set only after add_component has returned, so nothing Probe does during that call can see
    // it.
    GameObject& probe(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = engine.create_object(name, parent);
        engine.add_component<Probe>(o).label = name;
        return o;
    }
};

TEST_F(EngineTest, GameTimeWaitsStopAtScaleZeroWhileRealTimeWaitsGoOn) {
    GameObject& o = engine.create_object("w");
    auto& w = engine.add_component<Waiter>(o);
    engine.frame(kFrame);  // Start runs and the routines begin their first wait
    // Waits of 0.5 s end at about 0.5 and 1.0 s, which gives two ticks of each kind. The second at
    // scale 0 then adds two real ticks and no game tick, and the last half second ends the game
    // wait that was held up.
    run_for(engine, 1.0);
    EXPECT_EQ(w.game_ticks, 2);
    EXPECT_EQ(w.real_ticks, 2);
    engine.set_time_scale(0);
    run_for(engine, 1.0);
    EXPECT_EQ(w.game_ticks, 2) << "a game-time wait ended under time scale 0";
    EXPECT_EQ(w.real_ticks, 4);
    engine.set_time_scale(1);
    run_for(engine, 0.5);
    EXPECT_EQ(w.game_ticks, 3);
}

TEST_F(EngineTest, RepeatingTimerKeepsItsPhaseAndStopsAtScaleZero) {
    GameObject& o = engine.create_object("t");
    auto& w = engine.add_component<Waiter>(o);
    int fired = 0;
    // The Waiter is here only as an owner for the timer. The first call comes after 1.0 s and the
    // period is 0.2 s, or 12 frames. The 10 s at the end therefore add exactly 50 calls to the 6
    // before; a timer that counted from its late frame each time would fall short.
    w.repeat(1.0, 0.2, [&fired] { ++fired; });
    run_for(engine, 0.99);
    EXPECT_EQ(fired, 0);
    run_for(engine, 1.01);  // t = 2.0: fired at 1.0, 1.2, ..., 2.0
    EXPECT_EQ(fired, 6);
    engine.set_time_scale(0);
    run_for(engine, 2.0);
    EXPECT_EQ(fired, 6);
    engine.set_time_scale(1);
    run_for(engine, 10.0);  // no drift over many periods at 1/60 s frames
    EXPECT_EQ(fired, 56);
}

TEST_F(EngineTest, StartFollowsEveryAwakeOfTheSceneAndPrecedesTheFirstUpdate) {
    auto scene = engine.assets().scene("hooks");
    engine.build_scene(*scene);
    engine.frame(kFrame);
    // Two objects with a Probe each give two awakes, two starts and two first updates. This is an
    // ASSERT because the loops below index the lines without a check.
    ASSERT_EQ(journal.lines.size(), 6u);
    for (int i = 0; i < 2; ++i) EXPECT_NE(journal.lines[static_cast<std::size_t>(i)].find("awake"), std::string::npos);
    for (int i = 2; i < 4; ++i) EXPECT_NE(journal.lines[static_cast<std::size_t>(i)].find("start"), std::string::npos);
    for (int i = 4; i < 6; ++i)
        EXPECT_NE(journal.lines[static_cast<std::size_t>(i)].find("first update"), std::string::npos);
    // The reference between the two scene objects was resolved before Awake.
    auto* a = engine.world().find("A")->get<Probe>();
    EXPECT_EQ(a->other.get(), engine.world().find("B"));
}

TEST_F(EngineTest, AComponentOnAnInactiveObjectStartsInTheFrameAfterItsObjectBecomesActive) {
    GameObject& panel = probe("Panel");
    panel.set_active(false);
    // Button is never switched off itself. It waits because its parent is inactive, and has to
    // start when the parent is shown.
    probe("Button", &panel);
    GameObject& other = probe("Other");
    other.set_active(false);
    for (int i = 0; i < 3; ++i) engine.frame(kFrame);
    EXPECT_EQ(journal.count("Panel start"), 0);
    EXPECT_EQ(journal.count("Button start"), 0);
    // Another object becoming active leaves the hidden ones waiting.
    other.set_active(true);
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("Other start"), 1);
    EXPECT_EQ(journal.count("Panel start"), 0);
    // Shown: the waiting ones start in the order they were made, before a
    // component made after them.
    panel.set_active(true);
    probe("Later");
    // Drops the earlier lines, "Other start" among them, so that the list below holds the starts
    // of the next frame alone. The final count of "Button start" also begins from here.
    journal.lines.clear();
    engine.frame(kFrame);
    const std::vector<std::string> starts{"Panel start", "Button start", "Later start"};
    std::vector<std::string> seen;
    for (const auto& l : journal.lines)
        if (l.ends_with(" start")) seen.push_back(l);
    EXPECT_EQ(seen, starts);
    // Hidden again and shown again: nothing starts twice.
    panel.set_active(false);
    panel.set_active(true);
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("Button start"), 1);
}

TEST_F(EngineTest, AttachedCopyDiesWithItsParentAndHandlesReadMissing) {
    GameObject& parent = probe("Parent");
    GameObject& child = probe("Child", &parent);
    ObjectRef child_ref = child.ref();
    engine.frame(kFrame);
    engine.world().destroy(parent);
    EXPECT_TRUE(child_ref) << "destruction is deferred to the end of the frame";
    engine.frame(kFrame);
    EXPECT_FALSE(child_ref);
    EXPECT_EQ(journal.count("Child destroy"), 1);
    EXPECT_EQ(journal.count("Parent destroy"), 1);
    // A new object in the freed slot does not revive the old handle.
    probe("Reuse");
    EXPECT_FALSE(child_ref);
}

TEST_F(EngineTest, DestroyingEndsContactsAndRoutines) {
    GameObject& a = probe("A");
    GameObject& b = probe("B");
    auto& w = engine.add_component<Waiter>(b);
    engine.frame(kFrame);
    // The probes have neither body nor collider, so this contact exists only because it is forced.
    // Both sides are told during the call: the enters are counted before another frame runs.
    engine.physics().force_begin(a, b);
    EXPECT_EQ(journal.count("A enter B"), 1);
    EXPECT_EQ(journal.count("B enter A"), 1);
    engine.frame(kFrame);
    EXPECT_GE(journal.count("A stay B"), 1) << "a forced contact persists each physics step";
    // Copied out because w belongs to b and dies with it. The check after the destruction may use
    // the copy but must not touch w.
    const RoutineHandle h = w.game_routine;
    EXPECT_TRUE(engine.routines().running(h));
    engine.world().destroy(b);
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("A exit B"), 1) << "the other side learns that the contact ended";
    EXPECT_FALSE(engine.routines().running(h));
    EXPECT_EQ(engine.physics().contact_count(), 0u);
}

TEST_F(EngineTest, DeactivatingStopsRoutinesAndReactivatingDoesNotRestartThem) {
    GameObject& o = engine.create_object("w");
    auto& w = engine.add_component<Waiter>(o);
    engine.frame(kFrame);
    run_for(engine, 0.5);
    EXPECT_EQ(w.game_ticks, 1);
    // No frame runs between the two calls, so the routines have to be stopped by the deactivation
    // itself. Had the game routine lived on, the next second would bring its count to 3.
    o.set_active(false);
    o.set_active(true);
    run_for(engine, 1.0);
    EXPECT_EQ(w.game_ticks, 1);
}

TEST_F(EngineTest, RenamedObjectIsFoundUnderItsNewNameOnly) {
    GameObject& o = probe("Tower 2");
    o.set_name("Tower 1");
    EXPECT_EQ(engine.world().find("Tower 1"), &o);
    EXPECT_EQ(engine.world().find("Tower 2"), nullptr);
    o.set_active(false);
    EXPECT_EQ(engine.world().find("Tower 1"), nullptr) << "global lookup sees active objects only";
    GameObject& p = probe("P");
    o.set_parent(&p);
    EXPECT_EQ(p.find_child("Tower 1"), &o) << "child lookup sees inactive children";
}

TEST_F(EngineTest, LookupByNameFindsTheFirstCreatedOfSeveralAndFollowsRenamesAndDestruction) {
    GameObject& first = probe("GegnerTurm1");
    GameObject& second = probe("GegnerTurm2");
    GameObject& third = probe("GegnerTurm1");
    EXPECT_EQ(engine.world().find("GegnerTurm1"), &first) << "the first created of two with one name";
    first.set_active(false);
    EXPECT_EQ(engine.world().find("GegnerTurm1"), &third) << "an inactive one is passed over";
    EXPECT_EQ(engine.world().find_any("GegnerTurm1"), &first);
    first.set_active(true);
    // The floors' names move down as a floor falls: the lower name goes to
    // the object above, the first created still wins among equals.
    engine.world().destroy(first);
    // All three objects now bear this name, the first still waiting for its destruction. Once it
    // is gone the second wins over the third, although the third had the name earlier: the order
    // of creation decides, not the order of renaming.
    second.set_name("GegnerTurm1");
    EXPECT_EQ(engine.world().find("GegnerTurm1"), &first) << "destruction waits for the frame's end";
    engine.frame(1.0f / 60);
    EXPECT_EQ(engine.world().find("GegnerTurm1"), &second);
    EXPECT_EQ(engine.world().find("GegnerTurm2"), nullptr);
    third.set_name("GegnerTurm2");
    EXPECT_EQ(engine.world().find("GegnerTurm2"), &third);
    EXPECT_EQ(engine.world().find("GegnerTurm1"), &second);
    // A path starts at a root of that name.
    GameObject& tower = probe("TurmGegner");
    GameObject& child = probe("GegnerTurm1", &tower);
    EXPECT_EQ(engine.world().find("TurmGegner/GegnerTurm1"), &child);
    EXPECT_EQ(engine.world().find("GegnerTurm1"), &second);
}

TEST_F(EngineTest, AnObjectCannotBePutUnderItselfOrItsOwnChild) {
    GameObject& a = probe("A");
    GameObject& b = probe("B", &a);
    GameObject& c = probe("C", &b);
    EXPECT_THROW(a.set_parent(&a), std::invalid_argument);
    // Caught by hand rather than with EXPECT_THROW so that the text can be compared too. C is a
    // grandchild of A, so the check has to follow the whole chain of parents. The lines after it
    // show that a refused move leaves the tree as it was.
    try {
        a.set_parent(&c);
        FAIL() << "a loop of parents was made";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "\"A\" cannot be put under its own child \"C\"");
    }
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(c.parent(), &b);
    c.set_parent(&a);  // up the tree is fine
    EXPECT_EQ(c.parent(), &a);
    EXPECT_EQ(a.children().size(), 2u);
}

TEST_F(EngineTest, AFailingTimerOrRoutineIsLoggedAndTheFrameGoesOn) {
    // Matches the start of both messages, the timer's and the routine's; without it the check in
    // TearDown would fail the test.
    log_errors.allow("Faulty on \"Clock\" failed");
    GameObject& o = engine.create_object("Clock");
    auto& f = engine.add_component<Faulty>(o);
    GameObject& doomed = probe("Doomed");
    run_for(engine, 0.1);
    engine.world().destroy(doomed);
    ASSERT_NO_THROW(run_for(engine, 0.5));
    EXPECT_EQ(f.timer_ticks, 2) << "the failing timer is cancelled";
    EXPECT_EQ(f.routine_steps, 1);
    EXPECT_TRUE(engine.log().contains("Faulty on \"Clock\" failed in a timer: the timer broke"));
    EXPECT_TRUE(
        engine.log().contains("Faulty on \"Clock\" failed in a routine: an exception that is not a std::exception"));
    EXPECT_EQ(journal.count("Doomed destroy"), 1) << "destruction at the end of the frame still happened";
    // 0.6 s at 60 frames per second is 36 frames. The bound leaves one frame of slack and still
    // shows that Update went on long after both failures.
    EXPECT_GE(f.updates, 35);
}

TEST_F(EngineTest, SurvivorsLiveOnAcrossSceneLoadsAndBackgroundLoadsFinish) {
    GameObject& music = probe("Music");
    music.set_survives_scene_load(true);
    probe("Menu thing");
    // Only a request: the scene changes during the next frame, which is why the checks follow a
    // call to frame().
    engine.scenes().load("hooks");
    engine.frame(kFrame);
    EXPECT_EQ(engine.scenes().active_name(), "hooks");
    EXPECT_NE(engine.world().find("Music"), nullptr);
    EXPECT_EQ(engine.world().find("Menu thing"), nullptr);
    EXPECT_NE(engine.world().find("A"), nullptr);
    engine.scenes().load_in_background("other");
    int frames = 0;
    // The limit of 10 makes a load that never finishes fail the test instead of hanging it.
    while (engine.scenes().active_name() != "other" && frames < 10) {
        engine.frame(kFrame);
        ++frames;
    }
    EXPECT_EQ(engine.scenes().active_name(), "other");
    EXPECT_LE(frames, 3);
    EXPECT_EQ(engine.world().find("A"), nullptr);
    EXPECT_NE(engine.world().find("Music"), nullptr);
}

// A load at once would destroy the objects whose Starts or routines the frame
// is walking; during a frame it is refused and the frame goes on.
TEST_F(EngineTest, ALoadAtOnceFromAStartOrARoutineIsRefusedAndTheFrameGoesOn) {
    log_errors.allow("a scene cannot be loaded at once during a frame");
    for (const bool from_routine : {false, true}) {
        SCOPED_TRACE(from_routine ? "from a routine" : "from Start");
        GameObject& loader = engine.create_object("Loader");
        engine.add_component<EagerLoader>(loader).from_routine = from_routine;
        // Made after the loader, so their Starts come later in the same frame and would be missing
        // if its failure cut the walk short.
        probe("After1");
        probe("After2");
        probe("After3");
        ASSERT_NO_THROW(run_for(engine, 0.1));
        EXPECT_TRUE(engine.log().contains("EagerLoader on \"Loader\" failed in"));
        EXPECT_EQ(engine.world().find("A"), nullptr) << "the scene was not loaded";
        EXPECT_NE(engine.world().find("After3"), nullptr);
        // The journal is not cleared between the passes, so the second one, from a routine, finds
        // its own start and that of the first.
        EXPECT_EQ(journal.count("After3 start"), from_routine ? 2 : 1) << "the later Starts ran";
        engine.scenes().load_now("hooks");  // between frames it loads
        EXPECT_NE(engine.world().find("A"), nullptr);
        // Removes A and the probes, so that the next pass can again take a missing "A" as proof of
        // a refused load.
        engine.clear_scene();
    }
}

TEST_F(EngineTest, ScenesLoadByTheirBuildIndexAndAnIndexOutOfRangeIsRefused) {
    log_errors.allow("no scene with build index");
    engine.scenes().load(1);
    engine.frame(kFrame);
    EXPECT_EQ(engine.scenes().active_name(), "other");
    EXPECT_EQ(engine.scenes().active_index(), 1);
    engine.scenes().load(0);
    engine.frame(kFrame);
    EXPECT_EQ(engine.scenes().active_name(), "hooks");
    EXPECT_NE(engine.world().find("A"), nullptr);
    engine.scenes().load(2);
    // Only 0 and 1 are valid here, so both requests are refused. The last error holds the later
    // one, -1; the refusal of 2 has to be looked up in the log.
    engine.scenes().load(-1);
    engine.frame(kFrame);
    EXPECT_EQ(engine.scenes().active_name(), "hooks") << "the current scene stands";
    EXPECT_EQ(engine.scenes().last_error(), "no scene with build index -1");
    EXPECT_TRUE(engine.log().contains("no scene with build index 2"));
}

TEST_F(EngineTest, AStopHandleEndsOneRoutineAndIsHarmlessAfterwards) {
    GameObject& o = engine.create_object("w");
    auto& w = engine.add_component<Waiter>(o);
    engine.frame(kFrame);
    run_for(engine, 0.5);
    ASSERT_EQ(w.game_ticks, 1);
    w.stop_routine(w.game_routine);
    EXPECT_FALSE(w.routine_running(w.game_routine));
    EXPECT_TRUE(w.routine_running(w.real_routine));
    run_for(engine, 1.0);
    EXPECT_EQ(w.game_ticks, 1);
    // One tick in the first half second and two in the second after it make 3.
    EXPECT_EQ(w.real_ticks, 3) << "the other routine goes on";
    w.stop_routine(w.game_routine);  // stale: nothing happens
    w.stop_routine(RoutineHandle{});
    EXPECT_TRUE(w.routine_running(w.real_routine));
}

TEST_F(EngineTest, CopyOfATemplateAwakesAtOnceAndStartsNextFrame) {
    TemplateRef t{"marker", engine.assets().template_blueprint("marker")};
    GameObject& parent = probe("Floor");
    parent.local().position = {10, 5, 0};
    // The position given is in the world, not relative to the parent. Under a parent at (10, 5, 0)
    // the copy keeps an offset of (1, -1, -15), so moving the parent to x = 20 puts it at x = 21.
    GameObject& copy = engine.instantiate(t, {11, 4, -15}, 0, &parent);
    EXPECT_EQ(journal.count("marker awake"), 1);
    EXPECT_EQ(journal.count("marker start"), 0);
    EXPECT_EQ(copy.position(), (Vec3{11, 4, -15}));
    EXPECT_EQ(copy.find_child("Mark")->get<Probe>()->other.get(), &copy) << "template-relative reference";
    engine.frame(kFrame);
    EXPECT_EQ(journal.count("marker start"), 1);
    parent.local().position = {20, 5, 0};
    EXPECT_EQ(copy.position(), (Vec3{21, 4, -15})) << "an attached copy moves with its parent";
}

TEST_F(EngineTest, ACopyTakesItsWorldPositionAndRotationUnderARotatedParent) {
    TemplateRef t{"marker", engine.assets().template_blueprint("marker")};
    GameObject& parent = probe("Turret");
    parent.local().position = {2, 0, 0};
    parent.local().rotation = 90;
    // The parent's turn has to be taken out of both values: 135 - 90 leaves a local rotation of
    // 45, and the world offset (0, 3) becomes (3, 0) in the parent's frame. With the parent at 180
    // the copy then reads 180 + 45 = 225.
    GameObject& copy = engine.instantiate(t, {2, 3, 0}, 135, &parent);
    EXPECT_NEAR(copy.position().x, 2, 1e-5);
    EXPECT_NEAR(copy.position().y, 3, 1e-5);
    EXPECT_NEAR(copy.rotation(), 135, 1e-4);
    EXPECT_NEAR(copy.local().rotation, 45, 1e-4) << "the rotation is kept relative to the parent";
    // Its child "Mark" sits one unit up in the copy's own frame: rotated by 135 degrees.
    const Vec3 mark = copy.find_child("Mark")->position();
    // Up, (0, 1), turned counterclockwise by 135 degrees is (-sin 135, cos 135), about (-0.707,
    // -0.707), hence the root of one half taken from both coordinates.
    EXPECT_NEAR(mark.x, 2 - std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(mark.y, 3 - std::sqrt(0.5f), 1e-4);
    parent.local().rotation = 180;
    EXPECT_NEAR(copy.rotation(), 225, 1e-4) << "an attached copy turns with its parent";
}

}  // namespace
}  // namespace korvalin::test
