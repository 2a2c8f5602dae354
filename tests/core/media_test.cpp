// The media and control models without a window: animator states, audio
// source states, particle bursts, lines, and the controls' bound calls.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/probe.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "platform/media/line.h"
#include "platform/media/particle_effect.h"

namespace korvalin::test {
namespace {

// The other end of bound calls: remembers what it was given.
class Receiver : public Component {
public:
    // Bound calls name their component by this text, as the helper call does below.
    static constexpr std::string_view kTypeName = "Receiver";
    int pokes = 0;
    // One list for each kind of argument, so a test sees which operation ran, with what value and
    // in what order.
    std::vector<float> numbers;
    std::vector<int> whole;
    std::vector<std::string> texts;
    void Poke() { ++pokes; }
    void Take(float v) { numbers.push_back(v); }
    void Count(int v) { whole.push_back(v); }
    void Say(const std::string& s) { texts.push_back(s); }
};

struct MediaTest : ::testing::Test {
    Engine engine{[] {
        EngineConfig c = probe_config();
        // A binding names its operation by text, so a method can be called this way only once it
        // is registered with op. The method's parameter decides what the argument is turned into:
        // Count gets a whole number even though a binding carries a float.
        c.register_types = [](TypeRegistry& t) {
            register_probe(t);
            t.add<Receiver>()
                .op("Poke", &Receiver::Poke)
                .op("Take", &Receiver::Take)
                .op("Count", &Receiver::Count)
                .op("Say", &Receiver::Say);
        };
        return c;
    }()};
    // Members are initialised in the order they are declared. The engine must therefore stay above
    // the target, and the target above the receiver that is added to it.
    GameObject& target = engine.create_object("Target");
    Receiver& receiver = engine.add_component<Receiver>(target);
    MediaTest() { engine.log().set_echo(false); }

    // Without a second argument the variant holds monostate, meaning the binding has no fixed
    // value of its own. A control that has a value to pass, such as a slider, then supplies it.
    Binding call(const std::string& op, std::variant<std::monostate, float, std::string> arg = {}) {
        return Binding{target.ref(), "Receiver", op, std::move(arg)};
    }
    template <class T>
    T& make(const std::string& name) {
        return engine.add_component<T>(engine.create_object(name));
    }
    void run(double seconds) { run_for(engine, seconds); }
};

TEST_F(MediaTest, AnimatorTriggerMovesAtOnceAndATimedTransitionReturns) {
    GameObject& o = engine.create_object("Cam");
    auto& a = engine.add_component<Animator>(o);
    a.transitions = {"Idle -> Shake1 when trigger 1", "Shake1 -> Idle when after 0.3"};
    a.effects = {"Shake1: shake 0.35"};
    a.Awake();  // the fields were set after the component woke, as a scene sets them before
    EXPECT_EQ(a.state, "Idle");
    EXPECT_FALSE(a.current_effect().has_value());
    // No frame runs between this call and the checks, so the transition has to happen inside
    // SetTrigger.
    a.SetTrigger("1");
    EXPECT_EQ(a.state, "Shake1");
    EXPECT_FALSE(a.trigger_set("1")) << "the transition used the trigger";
    ASSERT_TRUE(a.current_effect().has_value());
    EXPECT_EQ(a.current_effect()->kind, "shake");
    EXPECT_FLOAT_EQ(a.current_effect()->amount, 0.35f);
    run(0.2);
    EXPECT_EQ(a.state, "Shake1");
    // 0.35 s in the state by now, past the 0.3 s of the timed transition; the check before it, at
    // 0.2 s, was still short of that.
    run(0.15);
    EXPECT_EQ(a.state, "Idle");
}

TEST_F(MediaTest, AnimatorBoolParametersChooseTheStateAndUnsetOnesReadFalse) {
    auto& a = make<Animator>("Panel");
    a.initial = "Hidden";
    // The star stands for any state, so the parameter alone decides and the two transitions work
    // from wherever the animator is.
    a.transitions = {"* -> Shown when 1 is true", "* -> Hidden when 1 is false"};
    a.Awake();
    EXPECT_FALSE(a.GetBool("1"));
    // GetBool reads false both for an unset parameter and for one set to false; an empty
    // parameter_text tells the first from the second.
    EXPECT_EQ(a.parameter_text("1"), std::nullopt);
    a.SetBool("1", true);
    EXPECT_EQ(a.state, "Shown");
    EXPECT_TRUE(a.IsInState("Shown"));
    EXPECT_EQ(a.parameter_text("1"), "true");
    a.SetBool("1", false);
    EXPECT_EQ(a.state, "Hidden");
}

TEST_F(MediaTest, AnimatorTransitionTextsAreCheckedAndABadOneIsSkippedWithAWarning) {
    // An empty result means the text is accepted, anything else describes the problem. The refused
    // ones lack the arrow, the number after "after", a value of true or false, and the state to
    // start from.
    EXPECT_EQ(Animator::transition_problem("Idle -> Open when trigger go"), std::nullopt);
    EXPECT_EQ(Animator::transition_problem("A -> B when after 0.5"), std::nullopt);
    EXPECT_NE(Animator::transition_problem("A to B when trigger go"), std::nullopt);
    EXPECT_NE(Animator::transition_problem("A -> B when after"), std::nullopt);
    EXPECT_NE(Animator::transition_problem("A -> B when Open is maybe"), std::nullopt);
    EXPECT_NE(Animator::transition_problem(" -> B when trigger go"), std::nullopt);
    EXPECT_EQ(Animator::effect_problem("Pop: scale 1.2"), std::nullopt);
    EXPECT_EQ(Animator::effect_problem("Gone: hide"), std::nullopt);
    EXPECT_NE(Animator::effect_problem("Pop scale 1.2"), std::nullopt);
    EXPECT_NE(Animator::effect_problem("Pop: scale big"), std::nullopt);

    auto& a = make<Animator>("Door");
    // The bad text comes first, so the good one is reached only if the animator skips a transition
    // and does not drop the rest of the list.
    a.transitions = {"Idle -> Open when after later", "Idle -> Open when trigger go"};
    a.Awake();
    EXPECT_TRUE(
        engine.log().contains("animator on \"Door\": \"after\" in \"Idle -> Open when after later\" needs a number"));
    a.SetTrigger("go");
    EXPECT_EQ(a.state, "Open") << "the good transition still works";
}

TEST_F(MediaTest, AudioSourcePlaysPausesAndStopsInRealTime) {
    auto& s = make<AudioSource>("Music");
    s.length = 1;
    EXPECT_EQ(s.state, "stopped");
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    s.Pause();
    EXPECT_EQ(s.state, "paused");
    // Twice the clip's length, so a source whose position moved on while paused would have ended.
    run(2);
    EXPECT_EQ(s.state, "paused") << "a paused source waits";
    s.UnPause();
    EXPECT_EQ(s.state, "playing");
    engine.set_time_scale(0);
    run(0.5);
    EXPECT_EQ(s.state, "playing");
    // 1.05 s of playing in total, just past the length of 1 s, with the time scale at 0
    // throughout.
    run(0.55);
    EXPECT_EQ(s.state, "stopped") << "a clip that does not loop ends after its length of real time";
    s.loop = true;
    s.Play();
    run(2.5);
    EXPECT_EQ(s.state, "playing");
    // 2.5 s in a clip of 1 s is two full rounds and a half. The tolerance is a little more than
    // one frame of 1/60 s.
    EXPECT_NEAR(s.position(), 0.5, 0.02);
    s.Stop();
    EXPECT_EQ(s.state, "stopped");
    EXPECT_EQ(s.position(), 0);
}

TEST_F(MediaTest, ParticleBurstOnPlayEmitNAndStopLetsThemFade) {
    GameObject& o = engine.create_object("Sparks");
    auto& p = engine.add_component<ParticleEffect>(o);  // plays on awake with its burst of 12
    EXPECT_TRUE(p.playing);
    EXPECT_EQ(p.emitted, 12);
    EXPECT_EQ(p.particles().size(), 12u);
    p.Emit(5);
    EXPECT_EQ(p.emitted, 17);
    p.Stop();
    EXPECT_FALSE(p.playing);
    // Goes by the component's own lifetime, with 0.05 s more so that the five emitted last are
    // past it as well.
    run(p.lifetime + 0.05);
    EXPECT_TRUE(p.particles().empty()) << "stopped: the live ones fade out";
    p.Emit(-4);
    EXPECT_EQ(p.emitted, 17) << "a count below one emits nothing";
}

TEST_F(MediaTest, ParticlesAreWhereTheirAgeHasFlownThemWhenAsked) {
    GameObject& o = engine.create_object("Sparks");
    o.local().position = {2, 1, 0};
    auto& p = engine.add_component<ParticleEffect>(o);  // its burst of 12, from (2, 1)
    // Set after the burst, so it shapes the one particle emitted below and not the twelve already
    // in flight.
    p.spread = 0;                                       // what is emitted from now on goes straight up
    p.lifetime = 1;
    p.Stop();
    p.Emit(1);  // the 13th, straight up
    run(0.5);
    ASSERT_EQ(p.particles().size(), 13u);
    // The newest particle is at the back, so this is the one that flies straight up.
    const auto& q = p.particles().back();
    EXPECT_NEAR(q.age, 0.5f, 0.02f);
    EXPECT_NEAR(q.position.x, 2.0f, 1e-4f);
    EXPECT_GT(q.position.y, 1.0f) << "flown up from its emitter";
    // A straight flight at constant speed: the start height of 1 plus velocity times age.
    EXPECT_NEAR(q.position.y, 1.0f + q.velocity.y * q.age, 1e-4f);
    run(0.6);
    EXPECT_TRUE(p.particles().empty()) << "gone after their lifetime";
    EXPECT_EQ(p.alive(), 0u);
}

TEST_F(MediaTest, AHugeEmitIsKeptToTheMostThatMayFlyAtOnce) {
    auto& p = make<ParticleEffect>("Sparks");
    // The twelve of the opening burst already fly, so only the places left up to the limit are
    // filled. The total of emitted ones therefore equals the limit exactly.
    p.Emit(2'000'000'000);
    EXPECT_EQ(p.particles().size(), ParticleEffect::kMaxParticles);
    EXPECT_EQ(p.emitted, static_cast<int>(ParticleEffect::kMaxParticles)) << "what was dropped does not count";
    // At 1/60 s a frame's share of this rate is about 1.7e28 particles, far more than an int can
    // hold, and the limit must hold even so.
    p.rate = 1e30f;
    p.Play();
    run(0.1);
    EXPECT_LE(p.particles().size(), ParticleEffect::kMaxParticles);
}

TEST_F(MediaTest, LineHasTwoPoints) {
    auto& l = make<Line>("Laser");
    l.SetPosition(0, {1, 2, 0});
    l.SetPosition(1, {3, 4, 0});
    EXPECT_EQ(l.GetPosition(0), (Vec3{1, 2, 0}));
    EXPECT_EQ(l.GetPosition(1), (Vec3{3, 4, 0}));
}

TEST_F(MediaTest, ButtonRunsItsCallsOnlyWhenInteractableAndActive) {
    auto& b = make<Button>("Buy");
    // One call without an argument, one with a number and one with a text, run by a single press.
    b.onClick = {call("Poke"), call("Take", 2.5f), call("Say", std::string("hi"))};
    b.Press();
    EXPECT_EQ(receiver.pokes, 1);
    EXPECT_EQ(receiver.numbers, std::vector<float>{2.5f});
    EXPECT_EQ(receiver.texts, std::vector<std::string>{"hi"});
    b.interactable = false;
    b.Press();
    // Switched back on so that the next press is held off by the inactive object alone. Each
    // condition is tried by itself, and the count stays at 1.
    b.interactable = true;
    b.object().set_active(false);
    b.Press();
    EXPECT_EQ(receiver.pokes, 1);
}

TEST_F(MediaTest, ACallToAnOperationThatIsNotThereIsSkippedWithAWarning) {
    auto& b = make<Button>("Old");
    // The missing operation comes first, so the poke shows that the calls after it are still made.
    b.onClick = {Binding{target.ref(), "Receiver", "Gone", {}}, call("Poke")};
    b.Press();
    EXPECT_EQ(receiver.pokes, 1);
    EXPECT_TRUE(engine.log().contains("bound call Receiver.Gone on \"Target\" is not there"));
    engine.world().destroy(target);
    engine.frame(kFrame);
    b.Press();  // the target is gone: nothing to call, nothing to fail
}

TEST_F(MediaTest, SliderKeepsItsRangeAndPassesANewValueOnly) {
    auto& s = make<Slider>("Volume");
    s.minValue = 0;
    s.maxValue = 10;
    s.onValueChanged = {call("Take"), call("Poke")};
    s.Set(3);
    // The same value again makes no calls, and 42 is cut to 10 before it is passed on. Three calls
    // of Set thus give two notifications, with 3 and 10.
    s.Set(3);
    s.Set(42);
    EXPECT_EQ(s.value, 10);
    EXPECT_EQ(receiver.numbers, (std::vector<float>{3, 10}));
    EXPECT_EQ(receiver.pokes, 2);
    // Changes the value but leaves the bound calls out, so the count of pokes stays at 2.
    s.SetWithoutNotify(1);
    EXPECT_EQ(s.value, 1);
    EXPECT_EQ(receiver.pokes, 2);
}

TEST_F(MediaTest, InputFieldCutsAtItsLimitOnACharacterAndPassesTheText) {
    auto& f = make<InputField>("Name");
    f.characterLimit = 4;
    f.onEndEdit = {call("Say")};
    // The limit counts characters, not bytes. In UTF-8 the ü takes two bytes, so "Jürg" has 4
    // characters but 5 bytes, and a cut after 4 bytes would leave only "Jür".
    f.Type("Jürgen");
    EXPECT_EQ(f.text, "Jürg");
    EXPECT_EQ(receiver.texts, std::vector<std::string>{"Jürg"});
}

TEST_F(MediaTest, AWholeNumberOperationGetsItsNumberCutAndKeptInRange) {
    auto& b = make<Button>("Counts");
    // Fractions are cut towards zero, so 3.9 gives 3 and -2.5 gives -2. In C++ a plain cast of a
    // float outside the range of int, or of NaN, is undefined, so those cases need values of their
    // own: the nearest limit, and 0 for NaN.
    b.onClick = {call("Count", 3.9f), call("Count", -2.5f), call("Count", 1e20f), call("Count", -1e20f),
                 call("Count", NAN)};
    b.Press();
    EXPECT_EQ(receiver.whole, (std::vector<int>{3, -2, INT_MAX, INT_MIN, 0}));
}

TEST_F(MediaTest, TapAreaCoversItsRectangleAndTapsRunItsCalls) {
    GameObject& floor = engine.create_object("Floor");
    floor.local().position = {4, 1, 0};
    floor.local().scale = {2, 2, 1};
    auto& t = engine.add_component<TapArea>(floor);
    t.size = {1, 1};
    t.offset = {0.5f, 0};
    t.onTap = {call("Poke")};
    // The offset moves the area right by 1 (scaled); scaled, it reaches 1 to each side.
    EXPECT_TRUE(t.contains({5, 1}));
    EXPECT_TRUE(t.contains({5.9f, 1.9f}));
    EXPECT_FALSE(t.contains({3.9f, 1}));
    EXPECT_FALSE(t.contains({6.1f, 1}));
    EXPECT_FALSE(t.contains({5, 2.1f}));
    t.Tap();
    EXPECT_EQ(receiver.pokes, 1);
    floor.set_active(false);
    // A tap on an inactive object runs no calls, as with a button's press.
    t.Tap();
    EXPECT_EQ(receiver.pokes, 1);
}

}  // namespace
}  // namespace korvalin::test
