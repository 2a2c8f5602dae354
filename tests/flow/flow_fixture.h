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

namespace korvalin::test {

constexpr float kFrame = 1.0f / 60.0f;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvalin-flow-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class FlowTest : public ::testing::Test {
protected:
    explicit FlowTest(std::filesystem::path assets = KORVALIN_FLOW_FIXTURES)
        : assets_(std::move(assets)), game_(std::make_unique<Game>(assets_, folder_.path(), 7)) {}

    // The app closed and started again on the same save file.
    void relaunch() {
        game_.reset();
        game_ = std::make_unique<Game>(assets_, folder_.path(), 7);
    }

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

    void load(const std::string& scene) { engine().scenes().load_now(scene); }

private:
    std::filesystem::path assets_;
    TempFolder folder_;
    std::unique_ptr<Game> game_;
};

}  // namespace korvalin::test
