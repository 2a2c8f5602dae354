// Timed and contact removal: DestroyComponent, DestroyComponentGegner,
// DestroySaved (lifetime from a saved fill), DestroyTurm and DestroyWeapon.
#include "battle/destroy_component.h"
#include "battle/destroy_component_gegner.h"
#include "battle/destroy_saved.h"
#include "battle/destroy_turm.h"
#include "battle/destroy_weapon.h"
#include "platform/media/audio_source.h"
#include "shots/shots_support.h"

namespace korvalin::test {
namespace {

class RemovalTest : public ShotsTest {
protected:
    RemovalTest() { frame(); }

    // A value of -1 means that the event did not happen within the limit, so it fails a comparison
    // with any expected time.
    struct Life {
        double lifetime = -1;  // seconds from creation to removal
        double sound_at = -1;  // seconds from creation to the sound's start
    };
    // Builds one object from `json` and runs until it is gone.
    Life live(const std::string& json, double limit = 30) {
        build("[" + json + "]");
        const double created = now();
        GameObject& o = object("Timed");
        // The object is destroyed during the loop, so its end is seen through this reference and
        // not through the plain one, which would dangle.
        const ObjectRef ref = o.ref();
        const AudioSource* sound = o.get<AudioSource>();
        Life life;
        while (ref && now() < created + limit) {
            frame();
            // The reference is tested before the sound is read, because the audio source goes away
            // with its object. Only the first frame with a play counts, since sound_at is negative
            // until then.
            if (sound && ref && life.sound_at < 0 && sound->plays() > 0) life.sound_at = now() - created;
        }
        if (!ref) life.lifetime = now() - created;
        return life;
    }
};

TEST_F(RemovalTest, DestroyComponentLivesItsTime) {
    for (float t : {0.25f, 2.0f}) {
        const Life l = live(R"({"name": "Timed", "components": [{"type": "DestroyComponent", "time": )" +
                            std::to_string(t) + "}]}");
        // Removal is noticed only between frames, so the measured lifetime can be off by a frame.
        EXPECT_NEAR(l.lifetime, t, kFrameSlack) << t;
    }
}

struct Timed {
    float time;
    double sound_at, lifetime;
};

class GegnerRemoval : public RemovalTest, public ::testing::WithParamInterface<Timed> {};

// The sound starts at time - 1. For 3 s that is 2 s; for 0.4 s it would be negative, so the sound
// plays at the next frame and the object still lives one second after it.
TEST_P(GegnerRemoval, PlaysItsSoundOneSecondBeforeTheEnd) {
    // clang-format off
    const Life l = live(R"({"name": "Timed", "components": [{"type": "AudioSource"},
        {"type": "DestroyComponentGegner", "time": )" + std::to_string(GetParam().time) + R"(, "Audio": "Timed"}]})");
    // clang-format on
    EXPECT_NEAR(l.sound_at, GetParam().sound_at, kFrameSlack);
    EXPECT_NEAR(l.lifetime, GetParam().lifetime, kFrameSlack);
}

// Below one second the sound comes at the next frame and the end a second later.
INSTANTIATE_TEST_SUITE_P(Lifetimes, GegnerRemoval,
                         ::testing::Values(Timed{3, 2, 3}, Timed{1, 1.0 / 60, 1 + 1.0 / 60},
                                           Timed{0.4f, 1.0 / 60, 1 + 1.0 / 60}));

// The lifetime is the saved fill times mal, plus plus, and the sound comes one second before the
// end.
std::string saved(const std::string& id, float mal, float plus) {
    return R"({"name": "Timed", "components": [{"type": "AudioSource"}, {"type": "DestroySaved", "ID": ")" + id +
           R"(", "mal": )" + std::to_string(mal) + R"(, "plus": )" + std::to_string(plus) + R"(, "Audio": "Timed"}]})";
}

// A missing key counts as a fill of 0, so mal drops out: 0 × 3 + 4 = 4 s.
TEST_F(RemovalTest, DestroySavedWithItsKeyMissingLivesPlusSeconds) {
    const Life l = live(saved("Item3Upgrade", 3, 4));
    EXPECT_NEAR(l.lifetime, 4, kFrameSlack);
    EXPECT_NEAR(l.sound_at, 3, kFrameSlack);
}

TEST_F(RemovalTest, DestroySavedScalesTheSavedFill) {
    store().WriteFloat("Item3Upgrade", 0.6f);
    const Life l = live(saved("Item3Upgrade", 3, 4));
    // 0.6 × 3 + 4 gives 5.8 s of life, with the sound at 4.8 s.
    EXPECT_NEAR(l.lifetime, 0.6 * 3 + 4, kFrameSlack);
    EXPECT_NEAR(l.sound_at, 0.6 * 3 + 3, kFrameSlack);
}

// The time of 9 must be overwritten by the computed one: the key is not stored, so only the plus
// of 2 remains.
TEST_F(RemovalTest, DestroySavedIgnoresATimeSetInData) {
    const Life l = live(
        R"({"name": "Timed", "components": [{"type": "DestroySaved", "ID": "Item2Upgrade", "time": 9, "plus": 2}]})");
    EXPECT_NEAR(l.lifetime, 2, kFrameSlack);
}

struct BadKey {
    const char* id;
    void (*write)(SaveStore&);
};

class DestroySavedBadKey : public RemovalTest, public ::testing::WithParamInterface<BadKey> {};

// A value stored under another type must not be converted. Read as a number, the 7 would give 7 ×
// 3 + 2.5 = 23.5 s and the text 0.8 would give 4.9 s, not 2.5 s.
TEST_P(DestroySavedBadKey, BehavesAsAMissingKey) {
    GetParam().write(store());
    const Life l = live(saved(GetParam().id, 3, 2.5f));
    EXPECT_NEAR(l.lifetime, 2.5, kFrameSlack);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DestroySavedBadKey,
    ::testing::Values(BadKey{"Item4Upgrade", [](SaveStore& s) { s.WriteInt("Item4Upgrade", 7); }},
                      BadKey{"Item4Upgrade", [](SaveStore& s) { s.WriteText("Item4Upgrade", "0.8"); }},
                      BadKey{"Item4Upgrade", [](SaveStore& s) { s.WriteBool("Item4Upgrade", true); }},
                      BadKey{"", [](SaveStore& s) { s.WriteFloat("", 0.8f); }}));

// --- model replacement by contact ---

struct Model {
    const char* component;
    const char* tag;
};

class ModelReplacement : public ShotsTest, public ::testing::WithParamInterface<Model> {
protected:
    ModelReplacement() { frame(); }
    // Each model is built at the same place, so a second one overlaps the first at once. The
    // result is a reference because the model may be destroyed while the test holds it.
    ObjectRef model(const std::string& name) {
        build(R"([{"name": ")" + name + R"(", "tag": ")" + GetParam().tag + R"(", "position": [2, 1, 0],
                   "components": [{"type": "Collider", "size": [2, 1.4], "trigger": true}, {"type": ")" +
              GetParam().component + R"("}]}])");
        return object(name).ref();
    }
};

TEST_P(ModelReplacement, ANewModelOverAnOldOneReplacesIt) {
    const ObjectRef old_model = model("Old");
    // Half a second is well past the arming time of 0.1 s, so the old model is armed when the new
    // one touches it, while the new one is not yet armed and survives.
    run_for(0.5);
    const ObjectRef new_model = model("New");
    run_for(0.3);
    EXPECT_FALSE(old_model);
    EXPECT_TRUE(new_model);
    // By now the new model has armed too, and it must still stand with no newer model touching it.
    run_for(1.0);
    EXPECT_TRUE(new_model);
}

TEST_P(ModelReplacement, TwoModelsWithinATenthOfASecondBothStay) {
    const ObjectRef first = model("First");
    run_for(0.05);
    const ObjectRef second = model("Second");
    // Both models arm during this second while they overlap. Neither goes, so what counts is
    // whether a model was armed when the contact began, not whether the contact lasts.
    run_for(1.0);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST_P(ModelReplacement, AModelOfTheOtherKindDoesNotReplaceIt) {
    const ObjectRef old_model = model("Old");
    run_for(0.5);
    // The other object has the same place and size but a different tag and no replacement
    // component, so the tag is what keeps the armed model alive.
    build(R"([{"name": "Other", "tag": "Gegner", "position": [2, 1, 0],
               "components": [{"type": "Collider", "size": [2, 1.4], "trigger": true}]}])");
    run_for(0.3);
    EXPECT_TRUE(old_model);
}

TEST_P(ModelReplacement, ArmsAfterATenthOfASecond) {
    const ObjectRef m = model("M");
    const double created = now();
    auto armed = [&] {
        const Component* c = m->get(GetParam().component);
        const std::string_view name = GetParam().component;
        // The component comes back as its base type, so the cast must follow the same name it was
        // fetched by.
        return name == "DestroyTurm" ? static_cast<const DestroyTurm*>(c)->Ja
                                     : static_cast<const DestroyWeapon*>(c)->Ja;
    };
    EXPECT_EQ(armed(), 0);
    while (armed() == 0) frame();
    EXPECT_NEAR(now() - created, 0.1, kFrameSlack);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModelReplacement,
                         ::testing::Values(Model{"DestroyTurm", "Tower"}, Model{"DestroyWeapon", "Waffe"}),
                         [](const auto& p) { return std::string(p.param.component); });

}  // namespace
}  // namespace korvalin::test
