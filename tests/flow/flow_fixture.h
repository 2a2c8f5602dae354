#pragma once
// A game engine with a fresh save store in its own temporary folder, and
// the small steps the flow tests share: frames at 1/60 s, objects made in
// code, lookups that fail the test instead of crashing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "support/log_errors.h"
#include "support/lookups.h"
#include "support/temp_folder.h"

namespace korvalin::test {

constexpr float kFrame = 1.0f / 60.0f;

class FlowTest : public ::testing::Test {
protected:
    explicit FlowTest(std::filesystem::path assets = KORVALIN_FLOW_FIXTURES)
        : assets_(std::move(assets)), game_(std::make_unique<Game>(assets_, folder_.path(), 7)) {}

    // The app closed and started again on the same save file.
    void relaunch() {
        log_errors.check(engine().log());
        log_errors.restart();
        game_.reset();
        game_ = std::make_unique<Game>(assets_, folder_.path(), 7);
    }

    // Any error the game logged and the test did not allow fails it.
    LogErrorCheck log_errors;
    void TearDown() override { log_errors.check(engine().log()); }

    Engine& engine() { return game_->engine(); }
    SaveStore& store() { return game_->store(); }
    const std::filesystem::path& save_dir() const { return folder_.path(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine().frame(kFrame);
    }
    // Whole frames for `seconds` of real time.
    void run_for(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }

    GameObject& make(const std::string& name, GameObject* parent = nullptr) {
        return engine().create_object(name, parent);
    }
    template <class T>
    T& add(GameObject& o) {
        return engine().add_component<T>(o);
    }
    template <class T>
    static Ref<T> ref_to(GameObject& o) {
        return Ref<T>(o.ref(), o.get<T>());
    }

    GameObject& find(const std::string& path) { return find_object(engine(), path); }
    template <class T>
    T& component(const std::string& path) {
        return find_component<T>(engine(), path);
    }

    void load(const std::string& scene) { engine().scenes().load_now(scene); }

private:
    std::filesystem::path assets_;
    TempFolder folder_{"korvalin-flow"};
    std::unique_ptr<Game> game_;
};

}  // namespace korvalin::test
