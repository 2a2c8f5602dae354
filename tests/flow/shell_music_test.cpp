// The music manager across scene changes: one persistent object, menu music
// through the menu scenes, battle music a second after a level starts once
// the tutorial is done, and the menu music back on the first menu frame.
#include "flow/flow_fixture.h"
#include "platform/media/audio_source.h"
#include "progress/keys.h"
#include "shell/persistent_music.h"

namespace korvalin::test {
namespace {

class MusicTest : public FlowTest {
protected:
    void launch() {
        load("1.Szene");
        frames(1);
    }
    AudioSource& menu_music() { return component<AudioSource>("Music"); }
    AudioSource& battle_music() { return component<AudioSource>("Music/BattleMusic"); }
    PersistentMusic& manager() { return component<PersistentMusic>("Music"); }
};

TEST_F(MusicTest, BeforeTheTutorialALevelPausesTheMenuMusicAndPlaysNoBattleMusic) {
    launch();
    load("Hauptmenue");
    frames(1);
    EXPECT_TRUE(menu_music().isPlaying());
    load("Level1");
    frames(1);
    EXPECT_EQ(menu_music().state, "paused");
    run_for(2);
    EXPECT_EQ(battle_music().state, "stopped");
    EXPECT_EQ(manager().Ja, 0);
}

// Nothing asks for battle music before the tutorial is done, but the level
// paused the menu music all the same: the menu brings it back where it was.
TEST_F(MusicTest, BeforeTheTutorialTheMenuMusicComesBackOnTheFirstMenuFrame) {
    launch();
    load("Hauptmenue");
    run_for(1);
    const unsigned starts = menu_music().plays();
    const float at = menu_music().position();
    load("Level1");
    run_for(2);
    ASSERT_EQ(menu_music().state, "paused");
    load("Hauptmenue");
    frames(1);
    EXPECT_TRUE(menu_music().isPlaying());
    EXPECT_EQ(menu_music().plays(), starts);  // resumed, not started again
    EXPECT_NEAR(menu_music().position(), at + 1.0f / 60, 0.05f);
    EXPECT_EQ(battle_music().state, "stopped");
    EXPECT_EQ(manager().Ja, 0);
    // And the menu scenes after it keep it going.
    load("Lobby");
    run_for(1);
    EXPECT_TRUE(menu_music().isPlaying());
    EXPECT_EQ(menu_music().plays(), starts);
}

TEST_F(MusicTest, AfterTheTutorialBattleMusicStartsOneSecondIntoALevel) {
    store().WriteBool(keys::Tutorial, true);
    launch();
    load("Level1");
    frames(1);  // the level's Start asks for battle music
    EXPECT_EQ(menu_music().state, "paused");
    EXPECT_EQ(manager().Ja, 1);
    run_for(0.95);
    EXPECT_EQ(battle_music().state, "stopped");
    run_for(0.05);
    EXPECT_TRUE(battle_music().isPlaying());

    // The first frame back in a menu scene swaps the music back.
    load("Hauptmenue");
    frames(1);
    EXPECT_TRUE(menu_music().isPlaying());
    EXPECT_EQ(battle_music().state, "paused");
    EXPECT_EQ(manager().Ja, 0);
}

TEST_F(MusicTest, LeavingALevelWithinTheFirstSecondStartsNoBattleMusicInTheMenu) {
    store().WriteBool(keys::Tutorial, true);
    launch();
    load("Level1");
    frames(1);
    run_for(0.5);
    load("Hauptmenue");
    frames(1);
    run_for(1);
    EXPECT_TRUE(menu_music().isPlaying());
    EXPECT_EQ(battle_music().state, "stopped");
}

TEST_F(MusicTest, TheTutorialFlagIsReadOnlyWhenTheManagerIsCreated) {
    launch();
    store().WriteBool(keys::Tutorial, true);
    load("Level1");
    frames(1);
    EXPECT_FALSE(manager().Tutorial);
    EXPECT_EQ(manager().Ja, 0);
}

TEST_F(MusicTest, MenuToLobbyAndBackKeepsTheMenuMusicPlayingWithoutARestart) {
    launch();
    load("Hauptmenue");
    run_for(1);
    const unsigned starts = menu_music().plays();
    load("Lobby");
    run_for(1);
    load("Hauptmenue");
    frames(1);
    EXPECT_TRUE(menu_music().isPlaying());
    EXPECT_EQ(menu_music().plays(), starts);
    EXPECT_GT(menu_music().position(), 1.9f);  // it ran on through both scenes
}

TEST_F(MusicTest, TheManagerLivesThroughSceneChangesAndIsNeverDuplicated) {
    launch();
    const ObjectId first = find("Music").id();
    load("Hauptmenue");
    load("1.Szene");  // entered again: the new copy must give way
    frames(1);
    load("Lobby");
    frames(1);
    const auto all = engine().world().find_all_with_tag("Audio");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front()->id(), first);
    EXPECT_TRUE(menu_music().isPlaying());
}

TEST_F(MusicTest, FinishingTheTutorialStartsBattleMusicAndMusikRestoresTheMenu) {
    launch();
    load("Level1");
    frames(1);
    manager().Play2();
    EXPECT_TRUE(manager().Tutorial);
    EXPECT_EQ(menu_music().state, "paused");
    run_for(1);
    EXPECT_TRUE(battle_music().isPlaying());

    manager().Musik();
    EXPECT_EQ(battle_music().state, "paused");
    EXPECT_TRUE(menu_music().isPlaying());
    EXPECT_EQ(manager().Ja, 0);
    // Musik2 acts as Play2.
    manager().Musik2();
    EXPECT_EQ(menu_music().state, "paused");
    EXPECT_EQ(manager().Ja, 1);
}

}  // namespace
}  // namespace korvalin::test
