#pragma once
// The game's main menu on a fresh save folder, with a set clock: the store
// is prepared first, then the menu loads and its first frame runs. Lookups
// fail the test instead of crashing it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/game.h"
#include "platform/core/engine.h"
#include "platform/media/controls.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "support/scratch_saves.h"

namespace korvalin::test {

class MenuFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    MenuFixture() { start_game(); }

    Engine& engine() { return game_->engine(); }
    SaveStore& store() { return game_->store(); }
    Log& log() { return engine().log(); }
    const std::filesystem::path& save_dir() const { return saves_.path(); }

    // The app closed and opened again on the same save folder.
    void relaunch() {
        game_.reset();
        start_game();
    }

    void set_today(int year, int month, int day, int hour = 9, int minute = 0) {
        engine().services().clock.set(LocalDateTime{year, month, day, hour, minute, 0});
    }

    void load_menu() {
        engine().scenes().load_now("Hauptmenue");
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine().frame(kFrame);
    }
    void run_for(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }

    GameObject& find(const std::string& path) {
        GameObject* o = engine().world().find_any(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& component(const std::string& path) {
        T* c = find(path).get<T>();
        if (!c) throw std::runtime_error(path + " has no " + std::string(T::kTypeName));
        return *c;
    }
    std::string text(const std::string& path) { return component<Text>(path).text; }
    bool shown(const std::string& path) { return find(path).active_in_hierarchy(); }
    void press(const std::string& path) {
        GameObject& o = find(path);
        ASSERT_TRUE(o.active_in_hierarchy()) << path << " is not shown";
        component<Button>(path).Press();
    }

    std::optional<int> key(std::string_view k) {
        return store().Exists(k) ? std::optional<int>(store().ReadInt(k)) : std::nullopt;
    }
    int count_log(std::string_view part) {
        int n = 0;
        for (const auto& line : log().lines()) n += line.find(part) != std::string::npos;
        return n;
    }

private:
    ScratchSaves saves_{"korvalin-quests"};
    std::unique_ptr<Game> game_;

    void start_game() {
        game_ = std::make_unique<Game>(KORVALIN_GAME_ASSETS, saves_.path(), 5);
        engine().log().set_echo(false);
        // The what's-new panel was seen already: nothing in front of the menu.
        store().WriteBool(keys::New, true);
    }
};

}  // namespace korvalin::test
