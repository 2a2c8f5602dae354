/*
 * Gives shop page tests a running Game on scratch saves and short ways to reach its objects, store
 * and log. A test typically fills the store, calls open(), presses component methods and reads the
 * results back.
 */
#pragma once
// The Builder scene with one of its shop pages shown, as the page tabs show it.
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "platform/core/engine.h"
#include "progress/keys.h"
#include "shop/seiten.h"
#include "support/log_errors.h"
#include "support/lookups.h"
#include "support/scratch_saves.h"

namespace korvalin::test {

class ShopPageTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    ScratchSaves saves{"korvalin-shop-pages"};
    Game game{KORVALIN_GAME_ASSETS, saves.path(), 5};
    LogErrorCheck errors;

    ShopPageTest() { game.engine().log().set_echo(false); }
    // Runs while game still exists, so the whole test's log can be checked.
    void TearDown() override { errors.check(game.engine().log()); }

    // Loads the builder and switches to a page: "Items" or "Characters".
    void open(const std::string& page) {
        // The scene is loaded anew but the store stays, so a second open() shows what a new visit
        // makes of the saved values.
        game.engine().scenes().load_now("Builder");
        game.engine().frame(kFrame);
        Seiten& tabs = *find("Seiten").get<Seiten>();
        // Any string other than "Items" shows the character page, a misspelt one included.
        if (page == "Items") tabs.Items();
        else tabs.Characters();
        game.engine().frame(kFrame);
    }
    GameObject& find(const std::string& path) { return find_object(game.engine(), path); }
    template <class T>
    T& component(const std::string& path) {
        return find_component<T>(game.engine(), path);
    }
    bool active(const std::string& path) { return find(path).active_self(); }
    SaveStore& store() { return game.store(); }
    int stored(std::string_view key) { return store().ReadInt(key); }
    std::size_t log_lines_with(const std::string& text) {
        std::size_t n = 0;
        for (const std::string& line : game.engine().log().lines()) n += line.find(text) != std::string::npos;
        return n;
    }
};

}  // namespace korvalin::test
