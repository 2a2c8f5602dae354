// The pause panel: the sound turned down at once, game time stopped half a
// second later, and everything restored on resume, restart or menu.
#include "battle/pause_level.h"
#include "flow/flow_fixture.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "progress/keys.h"

namespace korvalin::test {
namespace {

class PauseTest : public FlowTest {
protected:
    PauseLevel* level_pause = nullptr;
    Animator* panel = nullptr;
    AudioSource* pause_sound = nullptr;
    AudioSource* resume_sound = nullptr;

    void build() {
        GameObject& o = make("Pause");
        panel = &add<Animator>(o);
        GameObject& a = make("PauseSound", &o);
        pause_sound = &add<AudioSource>(a);
        GameObject& b = make("ResumeSound", &o);
        resume_sound = &add<AudioSource>(b);
        level_pause = &add<PauseLevel>(o);
        level_pause->anim = ref_to<Animator>(o);
        level_pause->Audio = ref_to<AudioSource>(a);
        level_pause->Audio2 = ref_to<AudioSource>(b);
        frames(1);
    }
    float volume() { return engine().services().app.master_volume(); }
};

TEST_F(PauseTest, PauseTurnsTheSoundDownAtOnceAndFreezesHalfASecondLater) {
    build();
    level_pause->Pause();
    EXPECT_TRUE(panel->GetBool("1"));
    EXPECT_FLOAT_EQ(volume(), 0.1f);
    EXPECT_EQ(pause_sound->plays(), 1u);
    run_for(0.45);
    EXPECT_EQ(engine().time_scale(), 1.0f);
    run_for(0.05);
    EXPECT_EQ(engine().time_scale(), 0.0f);
}

// A second press while the panel slides in does not put the freeze off.
TEST_F(PauseTest, ASecondPauseBeforeTheFreezeKeepsTheFirstPressesTime) {
    build();
    level_pause->Pause();
    run_for(0.3);
    level_pause->Pause();
    EXPECT_EQ(pause_sound->plays(), 2u);
    run_for(0.15);
    EXPECT_EQ(engine().time_scale(), 1.0f);
    run_for(0.05);  // half a second after the first press
    EXPECT_EQ(engine().time_scale(), 0.0f);
    level_pause->Resume();
    run_for(1);
    EXPECT_EQ(engine().time_scale(), 1.0f);
}

TEST_F(PauseTest, ResumeRestoresTheSavedVolumeAndTime) {
    store().WriteFloat(keys::Volume, 0.6f);
    build();
    level_pause->Pause();
    run_for(1);
    level_pause->Resume();
    EXPECT_EQ(engine().time_scale(), 1.0f);
    EXPECT_FALSE(panel->GetBool("1"));
    EXPECT_FLOAT_EQ(volume(), 0.6f);
    EXPECT_EQ(resume_sound->plays(), 1u);
}

TEST_F(PauseTest, WithoutASavedVolumeTheFullVolumeIsRestored) {
    build();
    level_pause->Pause();
    level_pause->Resume();
    EXPECT_FLOAT_EQ(volume(), 1.0f);
}

// Resume, restart and menu inside the first half second: the freeze still
// to come must not stop the game behind a closed panel.
TEST_F(PauseTest, LeavingThePauseEarlyCancelsTheFreezeStillToCome) {
    struct Case {
        const char* what;
        void (*leave)(PauseLevel&);
    };
    const Case cases[] = {{"Resume", [](PauseLevel& p) { p.Resume(); }}, {"Menue", [](PauseLevel& p) { p.Menue(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load("Lobby");
        build();
        level_pause->Pause();
        run_for(0.2);
        c.leave(*level_pause);
        EXPECT_FALSE(level_pause->freeze_pending());
        run_for(1);
        EXPECT_EQ(engine().time_scale(), 1.0f);
    }
}

TEST_F(PauseTest, RestartUnfreezesAndLoadsTheRunningSceneAgain) {
    store().WriteFloat(keys::Volume, 0.3f);
    load("Lobby");
    build();
    const ObjectId before = find("LobbyMarker").id();
    level_pause->Pause();
    run_for(1);
    level_pause->Restart();
    EXPECT_EQ(engine().time_scale(), 1.0f);
    EXPECT_FLOAT_EQ(volume(), 0.3f);
    frames(1);
    EXPECT_EQ(engine().scenes().active_name(), "Lobby");
    EXPECT_FALSE(find("LobbyMarker").id() == before);
    EXPECT_EQ(engine().world().find_any("Pause"), nullptr);
}

}  // namespace
}  // namespace korvalin::test
