// The game's own scenes: launch, menu, the level map, the simple screens and
// a first level played by the autoplay, from a fresh save.
#include <set>
#include <string>
#include <vector>

#include "battle/autoplay.h"
#include "battle/level_win_lose.h"
#include "battle/levels.h"
#include "flow/flow_fixture.h"
#include "platform/core/log.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "platform/physics/physics.h"
#include "progress/keys.h"
#include "shell/scene_names.h"
#include "shell/tutorial.h"

namespace korvalin::test {
namespace {

// Plays through the game's real scenes as a player would, pressing buttons and the back key and
// then reading the scene, the time scale, the volume and the save. Each test starts on a new game
// with an empty save folder, and writes save keys itself when it needs progress. Game time moves
// only through frames and run_for, so a press is followed by a frame or two before its scene
// change is checked.
class GameFlowTest : public FlowTest {
protected:
    GameFlowTest() : FlowTest(KORVALIN_GAME_ASSETS) {}

    // Sets the clock before the first scene loads, so whatever the scenes read from it is the same
    // on every run. A relaunch makes a new engine, so launch has to be called again after it.
    void launch() {
        engine().services().clock.set(LocalDateTime{2025, 3, 15, 10, 0, 0});
        load("1.Szene");
    }
    // A player's tap on a button of the running scene.
    void press(const std::string& path) {
        GameObject* o = engine().world().find(path);
        // A failed ASSERT leaves only this helper. The test is marked as failed but carries on
        // after the press, so later checks can fail as a consequence.
        ASSERT_NE(o, nullptr) << path;
        ASSERT_NE(o->get<Button>(), nullptr) << path;
        o->get<Button>()->Press();
    }
    const std::string& scene() { return engine().scenes().active_name(); }
    AudioSource& menu_music() { return component<AudioSource>("Music"); }
};

TEST_F(GameFlowTest, TheLaunchSceneShowsForTheSplashThenTheMenuWithWhatsNewOnTheFirstLaunchOnly) {
    launch();
    // The splash ends between 1.6 s (96 frames) and 1.7 s (102 frames). The other tests use
    // run_for(1.7) after launch to arrive in the menu.
    run_for(1.6);
    EXPECT_EQ(scene(), "1.Szene");
    run_for(0.1);
    EXPECT_EQ(scene(), "Hauptmenue");
    frames(1);
    EXPECT_TRUE(find("Canvas/WhatsNewPanel").active_self());
    EXPECT_TRUE(menu_music().isPlaying());
    press("Canvas/WhatsNewPanel/Ok");
    EXPECT_FALSE(find("Canvas/WhatsNewPanel").active_self());

    // Builds a new game on the same save folder, so only what was saved can keep the panel closed
    // the second time.
    relaunch();
    launch();
    run_for(1.7);
    ASSERT_EQ(scene(), "Hauptmenue");
    frames(1);
    EXPECT_FALSE(find("Canvas/WhatsNewPanel").active_self());
}

TEST_F(GameFlowTest, AFreshSaveGoesThroughTheMenuIntoLevelOneWinsItAndOpensLevelTwo) {
    launch();
    run_for(1.7);
    ASSERT_EQ(scene(), "Hauptmenue");
    frames(1);
    EXPECT_EQ(store().ReadInt(keys::Coin), 100);  // the first-run grant
    EXPECT_TRUE(component<Levels>("Canvas/Map/Level2").locked());
    press("Canvas/Map/Level1");
    frames(1);
    ASSERT_EQ(scene(), "Level1");
    // A first-time player meets the tutorial; its last page loads the level again.
    frames(1);
    ASSERT_TRUE(find("Tutorial").active_self());
    component<Tutorial>("Tutorial").Start_();
    frames(2);
    ASSERT_EQ(scene(), "Level1");
    ASSERT_EQ(engine().world().find_any("Tutorial"), nullptr);

    add<Autoplay>(make("Autoplay"));
    const LevelWinLose& win = component<LevelWinLose>("Sieg");
    // At most 7200 frames, which is 120 s at 60 frames a second. The loop stops at the first frame
    // that ends the level, so a lost or stuck battle cannot hang the test.
    for (int i = 0; i < 60 * 120 && !win.ended(); ++i) frames(1);
    ASSERT_TRUE(win.ended()) << "level 1 was not won within two minutes";
    EXPECT_FALSE(component<LevelWinLose>("Niederlage").ended());
    EXPECT_TRUE(find("Canvas/WinPanel").active_self());
    // Copied now because win belongs to the level scene, and the last check on the stars runs
    // after the menu has replaced it.
    const int stars = win.SternInt;
    EXPECT_EQ(store().ReadInt(keys::Level), 1);
    EXPECT_EQ(store().ReadInt(keys::Stars(1)), stars);
    EXPECT_EQ(store().ReadInt(keys::Star), stars);
    // Ten coins for each star on top of the first-run grant: two stars give 120, three give 130.
    EXPECT_EQ(store().ReadInt(keys::Coin), 100 + 10 * stars);

    // Long enough to pass the freeze, which comes 2.5 s after the end of the level.
    run_for(3);
    EXPECT_EQ(engine().time_scale(), 0.0f);  // frozen behind the win panel
    press("Canvas/WinPanel/Menu");
    frames(2);
    ASSERT_EQ(scene(), "Hauptmenue");
    EXPECT_EQ(engine().time_scale(), 1.0f);
    // A win opens just the next level: 2 is free, 3 stays locked.
    EXPECT_FALSE(component<Levels>("Canvas/Map/Level2").locked());
    EXPECT_TRUE(component<Levels>("Canvas/Map/Level3").locked());
    EXPECT_EQ(component<Levels>("Canvas/Map/Level1").StarsInt, stars);
}

// Every scene of the build list loads and runs for a moment without a
// warning or an error in the log.
TEST_F(GameFlowTest, EverySceneOfTheBuildListLoadsAndRunsWithoutAComplaint) {
    std::vector<std::string> complaints;
    // The sink holds a reference to the local vector, while the engine lives on until the fixture
    // is destroyed. It must be taken out again before the test returns.
    engine().log().set_sink([&complaints](LogLevel level, std::string_view text) {
        if (level != LogLevel::Debug) complaints.emplace_back(text);
    });
    const std::vector<std::string> order = engine().assets().scene_order();
    ASSERT_EQ(order.size(), 6u + scenes::LevelCount);
    for (const std::string& name : order) {
        SCOPED_TRACE(name);
        // The scene before may have left the time scale changed, and run_for would then run this
        // one at the wrong speed.
        engine().set_time_scale(1);
        EXPECT_NO_THROW(load(name));
        run_for(0.5);
        // Half a second is too short for the launch scene to move on to the menu by itself, so the
        // name must still match for it too.
        EXPECT_EQ(scene(), name);
        // Reported and cleared inside the loop, so each line appears under the trace of the scene
        // that caused it.
        for (const std::string& line : complaints) ADD_FAILURE() << line;
        complaints.clear();
    }
    engine().log().set_sink({});
}

TEST_F(GameFlowTest, TheMenuButtonsOpenTheirScreensAndEachScreenLeadsBack) {
    struct Case {
        const char* button;
        const char* scene;
        const char* back;
    };
    const Case cases[] = {{"Canvas/Menu/Builder", "Builder", "Canvas/Back"},
                          {"Canvas/Menu/Online", "Lobby", "Canvas/Lost/Back"},
                          {"Canvas/Menu/Settings", "Einstellung", "Canvas/Board/Back"}};
    launch();
    run_for(1.7);
    // Each pass has to end in the menu, because the next one presses a menu button without loading
    // the scene again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // Counted before leaving, since isPlaying alone cannot tell music that ran on from music
        // that was started again.
        const unsigned starts = menu_music().plays();
        press(c.button);
        frames(1);
        ASSERT_EQ(scene(), c.scene);
        run_for(1);
        press(c.back);
        frames(1);
        ASSERT_EQ(scene(), "Hauptmenue");
        // The menu music ran on through the screen, without a restart.
        EXPECT_TRUE(menu_music().isPlaying());
        EXPECT_EQ(menu_music().plays(), starts);
    }
    load("Game");
    press("Canvas/MenuButton");
    frames(1);
    EXPECT_EQ(scene(), "Hauptmenue");
}

TEST_F(GameFlowTest, EveryLinkButtonOfTheMenuOpensAWebAddress) {
    const char* buttons[] = {"Canvas/AboutPanel/Privacy",   "Canvas/AboutPanel/Terms",   "Canvas/LinksPanel/Twitter",
                             "Canvas/LinksPanel/Instagram", "Canvas/LinksPanel/Website", "Canvas/LinksPanel/Itch",
                             "Canvas/LinksPanel/GooglePlay"};
    load("Hauptmenue");
    frames(1);
    std::set<std::string> addresses;
    for (const char* b : buttons) {
        SCOPED_TRACE(b);
        const std::size_t before = engine().services().app.opened_urls().size();
        press(b);
        // An ASSERT, because back() on an empty list is undefined. It also catches a button that
        // opens two pages at once.
        ASSERT_EQ(engine().services().app.opened_urls().size(), before + 1);
        const std::string& url = engine().services().app.opened_urls().back();
        // rfind with position 0 can match only at the start, so 0 means that the address begins
        // with https.
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        addresses.insert(url);
    }
    // The set drops duplicates: two buttons with the same address would leave six entries for
    // seven buttons.
    EXPECT_EQ(addresses.size(), std::size(buttons)) << "each button opens a page of its own";
}

TEST_F(GameFlowTest, TheBackKeyQuitsFromTheMenu) {
    launch();
    run_for(1.7);
    frames(2);
    EXPECT_FALSE(engine().services().app.quit_requested());
    engine().services().input.press_back();
    frames(1);
    EXPECT_TRUE(engine().services().app.quit_requested());
}

// A game started straight in a level or a menu scene, as --level, --scene
// and --autoplay do, has its music manager too.
TEST_F(GameFlowTest, AGameStartedInAnotherSceneHasItsMusic) {
    // Marks the tutorial as done, so that it does not come between the start and the battle.
    store().WriteBool(keys::Tutorial, true);
    GameOptions level;
    level.level = 3;
    load_first_scene(engine(), level);
    run_for(1.5);
    EXPECT_TRUE(component<AudioSource>("Music/BattleMusic").isPlaying());
    load("Builder");
    frames(1);
    EXPECT_TRUE(component<AudioSource>("Music").isPlaying());
    // The change from the level to the builder must not leave a second music object beside the
    // first.
    EXPECT_EQ(engine().world().find_all_with_tag("Audio").size(), 1u);
}

TEST_F(GameFlowTest, AGameStartedInTheSettingsPlaysTheMenuMusic) {
    GameOptions settings;
    settings.scene = "Einstellung";
    load_first_scene(engine(), settings);
    frames(1);
    EXPECT_TRUE(component<AudioSource>("Music").isPlaying());
}

// Elsewhere the back key does what a phone's back button does: an open panel
// closes, a level pauses, the other scenes go back to the menu; only the
// menu quits.
TEST_F(GameFlowTest, TheBackKeyGoesBackWhereThePlayerIs) {
    // Two frames let the key be handled and a scene change it asks for take place before the
    // caller looks.
    auto back = [&] {
        engine().services().input.press_back();
        frames(2);
    };
    load("Einstellung");
    frames(1);
    press("Canvas/Board/Help");  // the help pages, at their first
    frames(1);
    ASSERT_TRUE(find("Canvas/Help/Slides").active_in_hierarchy());
    back();
    EXPECT_FALSE(find("Canvas/Help/Slides").active_in_hierarchy()) << "the help pages close first";
    EXPECT_EQ(scene(), "Einstellung");
    back();
    EXPECT_EQ(scene(), "Hauptmenue");

    load("Builder");
    frames(1);
    press("Canvas/ItemsButton");
    frames(1);
    back();
    EXPECT_EQ(find("ItemsShopSeite").get<Animator>()->state, "Hidden") << "the item shop closes first";
    EXPECT_EQ(scene(), "Builder");
    back();
    EXPECT_EQ(scene(), "Hauptmenue");

    load("Lobby");
    frames(1);
    back();
    EXPECT_EQ(scene(), "Hauptmenue");

    // Without this flag the tutorial could meet the first back key instead of the running level.
    store().WriteBool(keys::Tutorial, true);
    load("Level2");
    run_for(1);
    back();
    // Gives the pause panel time to reach its Shown state, as the two frames inside back() are too
    // few.
    run_for(0.6);
    EXPECT_EQ(engine().time().scale, 0) << "the back key pauses a level";
    EXPECT_EQ(find("Canvas/PausePanel").get<Animator>()->state, "Shown");
    back();
    EXPECT_EQ(engine().time().scale, 1) << "and a second one resumes it";
    EXPECT_EQ(scene(), "Level2");
    EXPECT_FALSE(engine().services().app.quit_requested());
}

TEST_F(GameFlowTest, TheLevelMapOfTheMenuFollowsTheHighestLevelWon) {
    // Written before the load so that the buttons see it as they start. With level 4 won, levels 1
    // to 5 are open and 6 is the first one locked.
    store().WriteInt(keys::Level, 4);
    load("Hauptmenue");
    frames(1);
    for (int id = 1; id <= scenes::LevelCount; ++id) {
        const Levels& button = component<Levels>("Canvas/Map/Level" + std::to_string(id));
        EXPECT_EQ(button.locked(), id > 5) << id;
    }
    store().WriteInt(keys::Level, 10);
    load("Hauptmenue");
    frames(1);
    // With level 10 as the highest one won, the map is expected at a height of 2826.281.
    EXPECT_FLOAT_EQ(find("Canvas/Map").local().position.y, 3506.281f - 750 + 70);
}

TEST_F(GameFlowTest, PausingALevelFromItsButtonAndLeavingToTheMenu) {
    // A saved volume other than 1 shows that leaving brings back the player's own setting: 0.8
    // drops to 0.1 in the pause and must return to 0.8 in the menu.
    store().WriteFloat(keys::Volume, 0.8f);
    load("Level3");
    run_for(1);
    press("Canvas/PauseButton");
    run_for(1);
    EXPECT_EQ(engine().time_scale(), 0.0f);
    EXPECT_FLOAT_EQ(engine().services().app.master_volume(), 0.1f);
    press("Canvas/PausePanel/Menu");
    frames(1);
    EXPECT_EQ(scene(), "Hauptmenue");
    EXPECT_EQ(engine().time_scale(), 1.0f);
    EXPECT_FLOAT_EQ(engine().services().app.master_volume(), 0.8f);
}

// The end panel's buttons pressed in the very frame the freeze comes due:
// the scene they lead to must not start frozen.
TEST_F(GameFlowTest, LeavingFromTheEndPanelAsTheFreezeFallsDueKeepsTheNextSceneRunning) {
    struct Case {
        const char* what;
        const char* sensor;
        const char* top_tag;
        const char* button;
        const char* scene;
    };
    const Case cases[] = {
        {"won, to the menu", "Sieg", "BossTower", "Canvas/WinPanel/Menu", "Hauptmenue"},
        {"lost, to the menu", "Niederlage", "BossTower2", "Canvas/LosePanel/Menu", "Hauptmenue"},
        {"lost, again", "Niederlage", "BossTower2", "Canvas/LosePanel/Retry", "Level1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have failed with the time frozen, and this one must not inherit
        // that.
        engine().set_time_scale(1);
        load("Level1");
        frames(1);
        GameObject* top = engine().world().find_with_tag(c.top_tag);
        ASSERT_NE(top, nullptr);
        // Starts the contact between sensor and tower top by hand, which ends the level without a
        // battle.
        engine().physics().force_begin(find(c.sensor), *top);
        // This comes to 149 frames, so the freeze falls in frame 150, the first one after the
        // press.
        run_for(2.5 - 1.0 / 60);  // the freeze is due in the next frame
        // If the freeze had already happened, the press would no longer meet it in the same frame
        // and the case would prove nothing.
        ASSERT_EQ(engine().time_scale(), 1.0f);
        press(c.button);
        frames(2);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(engine().time_scale(), 1.0f);
    }
}

// A fresh save's tower, the ground floor with weapon kind 1, wins the first levels.
TEST_F(GameFlowTest, AFreshSavesTowerWinsLevelsOneAndTwo) {
    // Both levels run on one save, so level 2 starts with the progress of level 1, but nothing is
    // spent on the tower in between.
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        const LevelOutcome outcome = play_level(engine(), level, 180);
        EXPECT_TRUE(outcome.ended);
        EXPECT_TRUE(outcome.won);
        EXPECT_GE(outcome.stars, 1);
    }
    EXPECT_EQ(store().ReadInt(keys::Level), 2);
}

}  // namespace
}  // namespace korvalin::test
