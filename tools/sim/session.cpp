/*
 * Runs one script against its own game and any further copies it declares, and tallies the outcome
 * of its checks. Commands reach a game through `current_`, which `select` moves between instances,
 * while `run_frames` advances all of them together. Each game's log sink writes to the same stream
 * as the check lines and collects error lines. `finish` weighs those errors against the texts
 * given to `log_expected`, so it belongs after the script's last line.
 */
#include "sim/session.h"

#include <fmt/format.h>

#include "platform/net/room_service.h"
#include "sim/fixtures/register_fixtures.h"
#include "sim/script_error.h"
#include "sim/selector.h"

namespace korvalin::sim {

Session::Session(const SimOptions& options, const std::filesystem::path& script, std::string label, std::ostream& out)
    : out_(out), label_(std::move(label)), script_dir_(script.parent_path()), options_(options) {
    instances_.push_back(std::make_unique<Instance>());
    start_instance(*instances_.front(), options.save_dir, options.seed);
    current_ = instances_.front().get();
}

Session::~Session() {
    // The sinks capture this session, so they are detached first: nothing a game logs while
    // shutting down is printed or counted.
    for (auto& instance : instances_)
        if (instance->game) instance->game->engine().log().set_sink({});
    // The games (and their room clients) go before the room service.
    instances_.clear();
}

void Session::start_instance(Instance& instance, const std::filesystem::path& given_dir, std::uint64_t seed) {
    std::filesystem::path save_dir = given_dir;
    if (save_dir.empty()) {
        instance.temp.emplace("korvalin-sim");
        save_dir = instance.temp->path();
    }
    // The router is built on its game's engine, so an old one must go before the assignment below
    // destroys that engine.
    instance.router.reset();
    instance.game = std::make_unique<Game>(options_.assets, save_dir, seed, register_fixture_types);
    instance.router = std::make_unique<InputRouter>(instance.game->engine());
    instance.router->serve_player();
    // The game's log lines go between the check lines, in the order they happen.
    const std::string prefix = instance.name.empty() ? std::string() : instance.name + ": ";
    // `prefix` is captured by value because the sink outlives this call.
    instance.game->engine().log().set_sink([this, prefix](LogLevel level, std::string_view text) {
        const char* kind = level == LogLevel::Debug ? "log" : level == LogLevel::Warning ? "log warning" : "log error";
        out_ << kind << ": " << prefix << text << '\n';
        if (level != LogLevel::Error) return;
        // Only the stored text is capped; the count goes on, so `finish` can report how many lines
        // were dropped.
        if (error_lines_.size() < kErrorLinesKept) error_lines_.push_back(prefix + std::string(text));
        ++error_count_;
    });
}

void Session::use_rooms(Game& game) {
    InProcessRooms* rooms = rooms_.get();
    net::room_service(game.engine().services()).set_factory([rooms] { return rooms->make_client(); });
}

void Session::add_instance(const std::string& name) {
    // `select` moves `current_` when it finds a duplicate, so the script's own game is made
    // current again before the throw. The empty name is taken by that game.
    if (name.empty() || select(name)) {
        select_own();
        throw ScriptError(fmt::format("there is an instance \"{}\" already", name));
    }
    // The first added copy creates the room service and moves the script's own game onto it.
    // Without copies `rooms_` stays null and `run_frames` skips the tick.
    if (!rooms_) {
        rooms_ = std::make_unique<InProcessRooms>();
        use_rooms(*instances_.front()->game);
    }
    auto instance = std::make_unique<Instance>();
    instance->name = name;
    // Each copy draws from its own seed: the script's, plus its place in the list.
    start_instance(*instance, {}, options_.seed + instances_.size());
    use_rooms(*instance->game);
    instances_.push_back(std::move(instance));
}

bool Session::select(std::string_view name) {
    for (auto& instance : instances_)
        if (instance->name == name) {
            current_ = instance.get();
            return true;
        }
    return false;
}

void Session::run_frames(std::uint64_t count) {
    Instance* acting = current_;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (rooms_) {
            service_time_ += step_;
            // Rounds the running total, not each step, to whole milliseconds, so rounding errors
            // don't add up: at 1/60 s the ticks are 17, 33, 50.
            rooms_->tick(static_cast<std::int64_t>(service_time_ * 1000 + 0.5));
        }
        // Every instance, in the order they were declared.
        for (auto& instance : instances_) {
            // `engine()` and `check_random` work on `current_`, so it must point at each instance
            // in turn; the acting one is put back after the frame.
            current_ = instance.get();
            engine().frame(step_);
            check_random();
        }
        current_ = acting;
    }
}

void Session::check_random() {
    if (auto error = engine().random().take_error()) throw ScriptError(*error);
}

std::vector<GameObject*> Session::objects(const Token& selector) {
    return find_all(engine().world(), parse_selector(selector));
}

GameObject* Session::find(const Token& selector) { return find_one(engine().world(), parse_selector(selector)); }

GameObject& Session::object(const Token& selector) {
    const Selector s = parse_selector(selector);
    if (GameObject* o = find_one(engine().world(), s)) return *o;
    // Reached only on failure, to tell an index beyond the matches from a selector that matches
    // nothing.
    const auto all = find_all(engine().world(), s);
    if (s.index && !all.empty())
        throw ScriptError(fmt::format("\"{}\": only {} object(s) match", selector.text, all.size()));
    throw ScriptError(fmt::format("no object matches \"{}\"", selector.text));
}

ValueResolver Session::resolver() {
    ValueResolver r;
    // Looks in whichever instance is current when the resolver is used, not when it was made. The
    // resolver must not outlive the session.
    r.object = [this](const Token& t) { return ObjectRef(&object(t)); };
    r.template_named = [this](const std::string& name) {
        return TemplateRef{name, engine().assets().template_blueprint(name)};
    };
    return r;
}

void Session::begin_line(int number, std::string text) {
    line_ = number;
    text_ = std::move(text);
}

std::string Session::where() const { return fmt::format("{}:{}", label_, line_); }

// Prints the line number and text from the latest `begin_line`, which therefore has to come first.
void Session::expect(bool ok, std::string_view found) {
    if (ok) {
        ++passed_;
        out_ << "PASS " << where() << ": " << text_ << '\n';
    } else {
        ++failed_;
        out_ << "FAIL " << where() << ": " << text_ << " -- found " << found << '\n';
    }
}

void Session::unrunnable(std::string_view why) {
    ++failed_;
    out_ << "ERROR " << where() << ": " << text_ << " -- " << why << '\n';
}

void Session::note(std::string_view text) { out_ << "note " << where() << ": " << text << '\n'; }

void Session::finish() {
    // A plain substring match, so one expected text can cover several error lines.
    const auto expected = [this](const std::string& line) {
        for (const auto& text : expected_logs_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    for (const auto& line : error_lines_) {
        if (expected(line)) continue;
        ++failed_;
        out_ << "FAIL " << label_ << ": the game logged an error that no expect log names: " << line << '\n';
    }
    // Dropped lines fail the script even if all kept ones were expected: 103 errors give 100
    // checked and a single failure for the other 3.
    if (error_count_ > error_lines_.size()) {
        ++failed_;
        out_ << fmt::format("FAIL {}: {} more error lines in the game's log, not checked\n", label_,
                            error_count_ - error_lines_.size());
    }
}

}  // namespace korvalin::sim
