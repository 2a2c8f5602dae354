#pragma once
// The game's own main menu on a fresh save folder, with a set clock: the
// store is prepared first, then the menu loads and its first frame runs.
#include <optional>
#include <string>

#include "flow/flow_fixture.h"
#include "platform/media/controls.h"
#include "progress/keys.h"

namespace korvalin::test {

class MenuFixture : public FlowTest {
protected:
    MenuFixture() : FlowTest(KORVALIN_GAME_ASSETS) { prepare(); }

    // The app closed and opened again on the same save folder.
    void relaunch() {
        FlowTest::relaunch();
        prepare();
    }

    Log& log() { return engine().log(); }

    void set_today(int year, int month, int day, int hour = 9, int minute = 0) {
        engine().services().clock.set(LocalDateTime{year, month, day, hour, minute, 0});
    }
    void load_menu() {
        load("Hauptmenue");
        frames(1);
    }

    std::string text(const std::string& path) { return component<Text>(path).text; }
    bool shown(const std::string& path) { return find(path).active_in_hierarchy(); }
    void press(const std::string& path) {
        ASSERT_TRUE(shown(path)) << path << " is not shown";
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
    void prepare() {
        engine().log().set_echo(false);
        // The what's-new panel was seen already: nothing in front of the menu.
        store().WriteBool(keys::New, true);
    }
};

}  // namespace korvalin::test
