#pragma once
// A game on a save folder of its own whose taps are routed as in the window,
// for tests that tap a scene's controls where the scene draws them.
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "platform/sdl/input_router.h"
#include "support/log_errors.h"
#include "support/scratch_saves.h"

namespace korvalin::test {

struct RoutedTaps : ::testing::Test {
    ScratchSaves saves;
    Game game;
    InputRouter router{game.engine()};
    LogErrorCheck log_errors;

    RoutedTaps(const std::string& folder, const std::string& assets) : saves{folder}, game{assets, saves.path(), 3} {
        game.engine().log().set_echo(false);
    }
    void TearDown() override { log_errors.check(game.engine().log()); }

    void tap(Vec2 at) {
        router.pointer_down(at);
        router.pointer_up(at);
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) game.engine().frame(1.0 / 60);
    }
};

}  // namespace korvalin::test
