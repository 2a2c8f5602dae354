#pragma once
// One script's run: a fresh game engine with its save store, the frame step,
// and the tally of checks. Commands act on it between frames, where the
// game's own control handlers run.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "platform/sdl/input_router.h"
#include "platform/store/temp_folder.h"
#include "sim/field_values.h"
#include "sim/in_process_rooms.h"
#include "sim/tokenizer.h"

namespace korvalin::sim {

struct SimOptions {
    std::filesystem::path assets;    // the data folder the engine loads scenes and templates from
    std::filesystem::path save_dir;  // empty: a fresh temporary folder for each script
    std::uint64_t seed = 1;
};

class Session {
public:
    static constexpr float kDefaultStep = 1.0f / 60.0f;

    // `label` names the script in every printed line.
    Session(const SimOptions& options, const std::filesystem::path& script, std::string label, std::ostream& out);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The instance the current line acts on: the script's own game, or the
    // one its prefix names ("A: press ...").
    Engine& engine() { return current_->game->engine(); }
    Game& game() { return *current_->game; }
    SaveStore& store() { return current_->game->store(); }
    // The instance's input router: taps reach its controls as in the window.
    InputRouter& router() { return *current_->router; }

    // Another copy of the game with a save folder of its own. Every copy,
    // the script's own included, then plays against one room service in
    // this process; frames advance them all.
    void add_instance(const std::string& name);
    // False when no instance has that name.
    bool select(std::string_view name);
    void select_own() { current_ = instances_.front().get(); }
    std::ostream& out() { return out_; }
    // Fixture files named in the script are found relative to its folder.
    const std::filesystem::path& script_dir() const { return script_dir_; }

    float frame_step() const { return step_; }
    void set_frame_step(float seconds) { step_ = seconds; }
    // Runs `count` frames; a queued random value that did not fit its draw stops the run.
    void run_frames(std::uint64_t count);
    // Throws ScriptError when a random draw took a queued value outside its bounds.
    void check_random();

    // Objects named by a selector word. `object` throws when nothing matches.
    GameObject& object(const Token& selector);
    std::vector<GameObject*> objects(const Token& selector);
    GameObject* find(const Token& selector);
    ValueResolver resolver();

    // The line being run, and the outcome of its check.
    void begin_line(int number, std::string text);
    void expect(bool ok, std::string_view found);
    void unrunnable(std::string_view why);
    void note(std::string_view text);
    // A text an `expect log` looked for: error lines containing it were expected.
    void log_expected(std::string text) { expected_logs_.push_back(std::move(text)); }
    // The script's end: each error line of the game's log that no `expect log`
    // named fails the script (a hook that throws is logged and the game goes on).
    void finish();
    int passed() const { return passed_; }
    int failed() const { return failed_; }

private:
    struct Instance {
        std::string name;                // empty for the script's own game
        std::optional<TempFolder> temp;  // before the game: the store closes before its folder goes
        std::unique_ptr<Game> game;
        std::unique_ptr<InputRouter> router;  // goes before its game
    };
    void start_instance(Instance& instance, const std::filesystem::path& save_dir, std::uint64_t seed);
    void use_rooms(Game& game);

    std::ostream& out_;
    std::string label_;
    std::filesystem::path script_dir_;
    SimOptions options_;
    std::unique_ptr<InProcessRooms> rooms_;  // outlives every game's client
    std::vector<std::unique_ptr<Instance>> instances_;
    Instance* current_ = nullptr;
    double service_time_ = 0;  // seconds of frames run, the room service's clock
    float step_ = kDefaultStep;
    int line_ = 0;
    std::string text_;
    int passed_ = 0;
    int failed_ = 0;
    std::vector<std::string> error_lines_;  // the first kErrorLinesKept
    std::size_t error_count_ = 0;
    std::vector<std::string> expected_logs_;
    static constexpr std::size_t kErrorLinesKept = 100;

    std::string where() const;
};

}  // namespace korvalin::sim
