#include "screens/screen_tour.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <unordered_map>

#include "game/game.h"
#include "platform/ads/ad_service.h"
#include "platform/media/animator.h"
#include "platform/media/controls.h"
#include "platform/sdl/input_router.h"
#include "platform/sdl/painter.h"
#include "support/temp_folder.h"

namespace korvalin::test {

namespace {
constexpr double kStep = 1.0 / 60;
constexpr double kSettle = 1.0;        // after loading a scene
constexpr double kAfterTap = 0.6;      // for a panel to open or a page to turn
constexpr double kWaitStep = 0.5;      // how often a wait looks whether the screen changed
constexpr double kLongestWait = 12.0;  // longer than any timed page
}  // namespace

struct ScreenTour::Step {
    enum class Kind { Tap, Wait } kind = Kind::Wait;
    Vec2 at;             // reference point of a tap
    double seconds = 0;  // of a wait; 0: until the screen changes
    std::string label;
};

// One game for the whole tour (its data parsed once); each run starts the
// scene again from an empty save, the same seed and the same clock. A game
// that was told to quit is made anew.
struct ScreenTour::Run {
    const std::filesystem::path assets;
    TempFolder saves{"korvalin-screen-tour"};
    std::unique_ptr<Game> game;
    std::optional<InputRouter> router;
    Painter painter;
    PaintedFrame frame;
    std::string scene;

    Run(std::filesystem::path assets_folder, std::string scene_name)
        : assets(std::move(assets_folder)), scene(std::move(scene_name)) {}

    // `returning`: the player played yesterday and is back (the daily gift waits).
    void start(const std::vector<Step>& path) {
        if (!game || game->engine().services().app.quit_requested()) {
            router.reset();
            game.reset();
            game = std::make_unique<Game>(assets, saves.path(), 1);
            game->engine().log().set_echo(false);
            // A rewarded video is ready at once, so that its button shows it.
            ads::ad_service(game->engine().services()).set_load_seconds(0);
        }
        Engine& e = engine();
        game->store().EraseFile("Saves");
        e.services().random.seed(1);
        e.time().scale = 1;
        // A change a tap asked for is carried out (and so out of the way) first.
        while (e.scenes().loading()) e.frame(kStep);
        router.emplace(e);
        leaving = false;
        if (returning) {
            e.services().clock.set({2026, 7, 14, 12, 0, 0});
            e.scenes().load_now(scene);
            advance(kSettle);
        }
        e.services().clock.set({2026, 7, 15, 12, 0, 0});
        e.scenes().load_now(scene);
        advance(kSettle);
        for (const Step& s : path) apply(s);
    }
    bool returning = false;  // of the current walk
    Engine& engine() { return game->engine(); }
    void advance(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) engine().frame(kStep);
    }
    void paint() {
        router->set_world_view(camera_view(engine().world(), engine().time().real));
        painter.paint(engine().world(), Letterbox(1280, 720), engine().time().real, router->state(), frame);
    }
    void apply(const Step& s) {
        if (s.kind == Step::Kind::Wait) {
            advance(s.seconds);
            return;
        }
        router->set_world_view(camera_view(engine().world(), engine().time().real));
        router->pointer_down(s.at);
        router->pointer_up(s.at);
        // A tap that changes the scene has ended this scene's tour: no need to play the change.
        leaving = engine().scenes().loading();
        if (!leaving) advance(kAfterTap);
    }
    bool left() {
        return leaving || engine().scenes().active_name() != scene || engine().services().app.quit_requested();
    }
    bool leaving = false;
    // The screen, as which canvas objects are drawn.
    std::string signature() {
        std::vector<std::string> paths;
        for (const PaintedBox& b : frame.boxes)
            if (const GameObject* o = engine().world().get(b.object)) paths.push_back(object_path(*o));
        // and what draws in a canvas without a rectangle (a pop-up, a revealed number)
        for (const PaintedPiece& p : frame.pieces) {
            const GameObject* o = engine().world().get(p.object);
            bool in_canvas = false;
            for (const GameObject* q = o; q && !in_canvas; q = q->parent()) in_canvas = q->get<Canvas>() != nullptr;
            if (in_canvas) paths.push_back(object_path(*o));
        }
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        std::string s;
        for (const auto& p : paths) s += p + "\n";
        return s;
    }
    // Every object that draws something or has a rectangle on the screen.
    std::set<std::string> drawn() {
        std::set<std::string> out;
        World& w = engine().world();
        for (const PaintedBox& b : frame.boxes)
            if (const GameObject* o = w.get(b.object)) out.insert(object_path(*o));
        for (const PaintedPiece& p : frame.pieces)
            if (const GameObject* o = w.get(p.object)) out.insert(object_path(*o));
        return out;
    }
    // What a player can tap on this screen: each button a tap at its centre
    // reaches, and each world tap area a tap on its middle reaches.
    std::vector<Step> taps() {
        paint();
        std::vector<Step> out;
        World& w = engine().world();
        const PixelRect view = frame.view.viewport();
        for (const PaintedBox& b : frame.boxes) {
            GameObject* o = w.get(b.object);
            const Button* button = o ? o->get<Button>() : nullptr;
            if (!button || !button->interactable) continue;
            const Vec2 centre{b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2};
            if (centre.x < view.x || centre.y < view.y || centre.x >= view.x + view.w || centre.y >= view.y + view.h)
                continue;
            const Vec2 at = frame.view.to_reference(centre);
            if (router->reach(at).object == o) out.push_back({Step::Kind::Tap, at, 0, "tap " + object_path(*o)});
        }
        const WorldView camera = camera_view(w, engine().time().real);
        w.for_each([&](GameObject& o) {
            const auto* area = o.get<TapArea>();
            if (!area || !o.active_in_hierarchy()) return;
            const Vec2 middle = o.position().xy() + area->offset;
            const Vec2 at = camera.to_reference(middle);
            if (std::abs(at.x) > 640 || std::abs(at.y) > 360) return;
            if (router->reach(at).object == &o) out.push_back({Step::Kind::Tap, at, 0, "tap " + object_path(o)});
        });
        return out;
    }
};

ScreenTour::ScreenTour(std::filesystem::path assets, sdl::TextMetrics& metrics, TourLimits limits)
    : assets_(std::move(assets)), audit_(metrics), limits_(limits) {}

struct ScreenTour::Pending {
    std::vector<Step> path;
    std::set<std::string> before;       // what the screen it was reached from drew
    std::set<std::string> tried_there;  // the taps tried on that screen
};

TourResult ScreenTour::tour(const std::string& scene) {
    scene_ = scene;
    seen_.clear();
    forced_.clear();
    reported_.clear();
    walked_ = 0;
    result_ = {};
    // Breadth first, so each screen is reached by the fewest steps.
    Run run(assets_, scene_);
    // A new player, then one who played yesterday (what differs for him,
    // the daily gift, is walked too; the screens both see are seen once).
    for (const bool returning : {false, true}) {
        run.returning = returning;
        walked_ = 0;
        std::vector<Pending> level{{}};
        for (bool first = true; !level.empty(); first = false) {
            std::vector<Pending> next;
            for (const Pending& p : level) {
                if (walked_ >= limits_.screens) break;
                run.start(p.path);
                if (run.left()) continue;
                visit(run, p.path, first ? nullptr : &p.before, p.tried_there, next);
            }
            level = std::move(next);
        }
    }
    return std::move(result_);
}

void ScreenTour::record(const std::vector<Finding>& findings) {
    for (const Finding& f : findings)
        if (reported_.insert(f.object + "\n" + f.problem).second) result_.findings.push_back(f);
}

void ScreenTour::audit(Run& run, const std::string& where, const std::set<std::string>* before) {
    result_.screens.push_back(where);
    ScreenAudit::Opened opened;
    if (before) opened = [before](const GameObject& o) { return !before->count(object_path(o)); };
    record(audit_.audit(run.engine().world(), run.frame, *run.router, where, opened));
}

void ScreenTour::visit(Run& run, const std::vector<Step>& path, const std::set<std::string>* before,
                       const std::set<std::string>& tried_there, std::vector<Pending>& next) {
    run.paint();
    const std::string sig = run.signature();
    if (path.empty() && !seen_.insert(sig).second) return;  // the first screen, as seen before
    ++walked_;
    std::string where = scene_ + (run.returning ? " (the next day)" : "");
    for (const Step& s : path) where += ", " + s.label;
    audit(run, where, before);
    const std::set<std::string> drawn = run.drawn();
    // Switching panels on and off by hand can upset the components that
    // own them: the walk goes on from a fresh run.
    if (show_panels(run, where, drawn)) run.start(path);

    if (path.size() >= limits_.depth) return;
    // Waiting first, while the run has just reached the screen: a timed page
    // turns after the same wait in the replay.
    // Of the taps, those the screen before offered too were tried there;
    // only the one that led here is tried again (a pager's "next").
    std::vector<Step> steps{{Step::Kind::Wait, {}, 0, "wait"}};
    std::set<std::string> offered;
    for (Step& tap : run.taps()) {
        offered.insert(tap.label);
        if (!tried_there.count(tap.label) || (!path.empty() && path.back().label == tap.label))
            steps.push_back(std::move(tap));
    }
    // A step that changes nothing leaves the run on this screen for the
    // next one; after a step that changes the screen, or when the screen has
    // changed by itself meanwhile (a timed page), the run starts again.
    bool changed = false;
    for (const Step& step : steps) {
        if (!changed) {
            run.paint();
            changed = run.signature() != sig;
        }
        if (changed) run.start(path);
        changed = true;
        Step taken = step;
        if (step.kind == Step::Kind::Wait) {
            // Time lets run until the screen changes (a timed page turns).
            for (; taken.seconds < kLongestWait && !run.left(); taken.seconds += kWaitStep) {
                run.advance(kWaitStep);
                run.paint();
                if (run.signature() != sig) break;
            }
            taken.seconds = std::min(taken.seconds + kWaitStep, kLongestWait);
            taken.label = fmt::format("wait {} s", taken.seconds);
        } else {
            run.apply(step);
        }
        if (run.left()) continue;
        run.paint();
        std::string now = run.signature();
        if (now == sig) {
            changed = false;
            continue;
        }
        // Played again from the start: a timed page that turned while the
        // runs stood on this screen is not taken for what the step did.
        run.start(path);
        run.apply(taken);
        if (run.left()) continue;
        run.paint();
        now = run.signature();
        if (now == sig) continue;
        if (seen_.insert(now).second) {
            std::vector<Step> longer = path;
            longer.push_back(taken);
            next.push_back({std::move(longer), drawn, offered});
        }
    }
}

bool ScreenTour::show_panels(Run& run, const std::string& where, const std::set<std::string>& before) {
    // A page of a pager: its name differs from a sibling's only in digits.
    static const std::regex digits("[0-9]+");
    const auto family = [](const GameObject& o) { return std::regex_replace(o.name(), digits, "#"); };
    std::vector<GameObject*> panels;
    run.engine().world().for_each([&](GameObject& o) {
        if (o.active_self() || !o.parent() || !o.parent()->active_in_hierarchy()) return;
        if (!o.get<UiRect>() && o.children().empty()) return;
        bool in_canvas = false;
        for (const GameObject* p = &o; p; p = p->parent()) in_canvas = in_canvas || p->get<Canvas>();
        if (in_canvas && !forced_.count(object_path(o))) panels.push_back(&o);
    });
    if (panels.empty()) return false;
    // Where an object and its children draw on the painted screen.
    const auto drawn_area = [&run](const GameObject& o) -> std::optional<PixelRect> {
        float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
        const auto take = [&](Vec2 p) {
            lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
            lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
        };
        const auto inside = [&o](const GameObject* q) {
            for (; q; q = q->parent())
                if (q == &o) return true;
            return false;
        };
        World& w = run.engine().world();
        for (const PaintedBox& b : run.frame.boxes)
            if (inside(w.get(b.object))) take({b.rect.x, b.rect.y}), take({b.rect.x + b.rect.w, b.rect.y + b.rect.h});
        for (const PaintedPiece& p : run.frame.pieces)
            if (!p.is_text && inside(w.get(p.object)))
                for (std::size_t v = p.first; v < p.first + p.count; ++v) take(run.frame.vertices[v].position);
        if (hi_x < lo_x) return std::nullopt;
        return PixelRect{lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
    };
    const auto overlap = [](const PixelRect& a, const PixelRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    run.paint();
    std::unordered_map<const GameObject*, PixelRect> drawn_at;  // before any panel is shown
    for (GameObject* panel : panels)
        for (const ObjectRef& r : panel->parent()->children())
            if (const GameObject* s = r.get(); s && s->active_self() && !drawn_at.count(s))
                if (auto at = drawn_area(*s)) drawn_at.emplace(s, *at);
    for (GameObject* panel : panels) {
        // What the panel stands in for is put away while it shows: a sibling
        // page of its pager, and a sibling the game shows in its place (the
        // data keeps alternatives side by side in one place: a card's buy,
        // mount and mounted, a toggle's on and off, a gift and its sparkle).
        panel->set_active(true);
        run.paint();
        const std::optional<PixelRect> panel_at = drawn_area(*panel);
        std::vector<PixelRect> parts;  // its rectangles
        for (const PaintedBox& b : run.frame.boxes)
            if (const GameObject* o = run.engine().world().get(b.object))
                for (const GameObject* q = o; q; q = q->parent())
                    if (q == panel) {
                        parts.push_back(b.rect);
                        break;
                    }
        std::vector<GameObject*> put_away;
        for (const ObjectRef& r : panel->parent()->children()) {
            GameObject* s = r.get();
            if (!s || s == panel || !s->active_self()) continue;
            const auto at = drawn_at.find(s);
            const bool in_its_place = panel_at && at != drawn_at.end() && overlap(*panel_at, at->second);
            if (family(*s) == family(*panel) || in_its_place) put_away.push_back(s);
        }
        panel->set_active(false);
        for (GameObject* s : put_away) s->set_active(false);
        // The panel is shown where its place is free: not where a tap there
        // reaches a panel or page already open over it (a guide's page, a
        // waiting card), which the game's flow keeps it from showing under
        // (a level is not won while the guide talks). It is shown on a later
        // screen where its place is free.
        if (panel_at) {
            const auto reached = [&](const PixelRect& r) {
                return run.router->reach(run.frame.view.to_reference({r.x + r.w / 2, r.y + r.h / 2}));
            };
            const auto root = [](const GameObject* o) {
                while (o->parent()) o = o->parent();
                return o;
            };
            bool free = true;
            const auto reach = reached(*panel_at);
            if (reach.object && reach.kind != InputRouter::Reach::Kind::TapArea) {
                free = false;
                // What it reaches may be of the page or panel it is on (its board, its veil).
                for (const GameObject* a = panel->parent(); a && a->parent() && !free; a = a->parent())
                    for (const GameObject* q = reach.object; q && !free; q = q->parent()) free = q == a;
            }
            // Nor where a part of it would lie under another canvas's page.
            for (const PixelRect& rect : parts)
                if (const auto r = reached(rect);
                    free && r.object && r.kind != InputRouter::Reach::Kind::TapArea && root(r.object) != root(panel))
                    free = false;
            if (!free) {
                for (GameObject* s : put_away) s->set_active(true);
                continue;
            }
        }
        forced_.insert(object_path(*panel));
        panel->set_active(true);
        run.paint();
        // Only a panel that shows something with a rectangle of its own counts as a screen.
        const std::string panel_path = object_path(*panel);
        const bool drawn = std::any_of(run.frame.boxes.begin(), run.frame.boxes.end(), [&](const PaintedBox& b) {
            const GameObject* o = run.engine().world().get(b.object);
            return o && object_path(*o).rfind(panel_path, 0) == 0;
        });
        if (drawn) {
            audit(run, where + ", with " + panel_path + " shown", &before);
        }
        panel->set_active(false);
        for (GameObject* s : put_away) s->set_active(true);
    }
    return true;
}

}  // namespace korvalin::test
