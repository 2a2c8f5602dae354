// The screen audit of what replays add to a level: "Watch again" on the end
// panel, and the replay controls while a replay plays, are drawn on top,
// reached by a tap, and their texts fit and stand out.
#include <gtest/gtest.h>

#include "platform/sdl/painter.h"
#include "replay/level_end.h"
#include "replay/replay_desk.h"
#include "screens/screen_audit.h"
#include "shell/scene_names.h"
#include "support/scratch_saves.h"

namespace korvalin::test {
namespace {

// The order of the members matters: the game needs the save directory, the router the game's
// engine, the metrics the log and the audit the metrics. They are destroyed in reverse. The desk
// is only pointed to and is not deleted here.
struct ReplayScreens : ::testing::Test {
    ScratchSaves saves{"korvalin-replay-screens"};
    Game game{KORVALIN_GAME_ASSETS, saves.path(), 3};
    InputRouter router{game.engine()};
    Log log;
    sdl::TextMetrics metrics{log};
    ScreenAudit audit{metrics};
    replay::ReplayDesk* desk = nullptr;

    ReplayScreens() {
        game.engine().log().set_echo(false);
        log.set_echo(false);
        router.serve_player();
        desk = &replay::install_replay_desk(game);
    }
    // The router gets the camera's view before each frame, as taps are mapped through it. 60
    // frames are one second of game time.
    void frames(int n) {
        Engine& engine = game.engine();
        for (int i = 0; i < n; ++i) {
            router.set_world_view(camera_view(engine.world(), engine.time().real));
            engine.frame(1.0f / 60.0f);
        }
    }
    void tap(Vec2 at) {
        router.pointer_down(at);
        router.pointer_up(at);
    }
    // Keeps the findings whose object path starts with the given path, children included. Nothing
    // painted there also gives an empty list, so the test first checks that the thing is present.
    std::vector<std::string> findings_under(const std::string& path, const std::string& screen) {
        return audit.audit_under(game.engine().world(), game.engine().time().real, router, path, screen);
    }
};

TEST_F(ReplayScreens, WatchAgainAndTheReplayControlsPassTheAudit) {
    Engine& engine = game.engine();
    engine.scenes().load_now(scenes::Level(2));
    replay::LevelEnd end(engine.world());
    frames(60);
    tap({-360, -250});
    tap({360, -250});
    // At most 7200 frames, two minutes of game time; the assertion below catches a level that is
    // still running.
    for (int i = 0; i < 120 * 60 && !end.ended(); ++i) frames(1);
    ASSERT_TRUE(end.ended());
    frames(200);
    // Either outcome will do, as the panel is chosen by the result.
    const std::string panel = end.result() == replay::Result::Won ? "Canvas/WinPanel" : "Canvas/LosePanel";
    const std::string button = panel + "/WatchAgain";
    EXPECT_EQ(
        router.reach({engine.world().find(button)->position().x, engine.world().find(button)->position().y}).object,
        engine.world().find(button));
    EXPECT_EQ(findings_under(button, "the end panel"), std::vector<std::string>{});

    tap({engine.world().find(button)->position().x, engine.world().find(button)->position().y});
    frames(100);
    ASSERT_TRUE(desk->watching());
    EXPECT_EQ(findings_under("ReplayHud", "a replay playing"), std::vector<std::string>{});
    desk->set_paused(true);
    // A frame runs after the pause so that the audit paints the controls as they are then.
    frames(1);
    EXPECT_EQ(findings_under("ReplayHud", "a replay paused"), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvalin::test
