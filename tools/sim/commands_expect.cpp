// expect ...: one check each, printed as PASS or FAIL with what was found.
#include <fmt/format.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"
#include "sim/commands.h"
#include "sim/field_access.h"
#include "sim/field_values.h"
#include "sim/script_error.h"
#include "sim/session.h"
#include "sim/store_keys.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {

// Used by the position check when the script gives no tolerance; fields, the time scale and the
// volume use kDefaultTolerance instead.
constexpr double kPositionTolerance = 1e-3;

std::string no_match(const Token& selector) { return fmt::format("no object matching \"{}\"", selector.text); }

std::string position_text(Vec3 p) {
    return fmt::format("{},{},{}", format_number(p.x), format_number(p.y), format_number(p.z));
}

// The second word is either a type or the word absent. With absent no value may follow, so finish
// runs at once; otherwise a value is required and match_key compares it as that type.
void expect_key(Session& s, Args& a) {
    const std::string key = a.word("the key");
    const std::string type = a.word("the type (int, float, bool or text) or absent");
    if (type == "absent") {
        a.finish();
        s.expect(!s.store().Exists(key), "the key present");
        return;
    }
    const Token value = a.next("the value");
    a.finish();
    const MatchResult r = match_key(s.store(), s.engine().log(), key, type, value);
    s.expect(r.ok, r.found);
}

// Reads the whole line before looking anything up, so a malformed command is a script error even
// when the object does not exist. After that, a missing object is a failed check.
void expect_field(Session& s, Args& a) {
    const Token selector = a.next("the object");
    const FieldPath path = parse_field_path(a.word("Component.field"));
    const Token value = a.next("the value");
    double tolerance = kDefaultTolerance;
    if (!a.empty()) tolerance = a.number("the tolerance");
    a.finish();
    GameObject* o = s.find(selector);
    if (!o) return s.expect(false, no_match(selector));
    const FieldTarget field = find_field(*o, path);
    Value actual;
    try {
        // Reading can throw NoSuchEntry even though find_field succeeded, so the read has its own
        // try block. Other exceptions pass through to the caller.
        actual = field.get();
    } catch (const NoSuchEntry& e) {
        return s.expect(false, e.what());  // the list is shorter now: a fact of the game, not a script error
    }
    const MatchResult r = match_value(actual, field.kind, value, tolerance);
    s.expect(r.ok, r.found);
}

// Serves both exists (want is true) and missing (want is false). The found text is the object's
// name when there is one, so a failed missing check shows which object matched.
void expect_presence(Session& s, Args& a, bool want) {
    const Token selector = a.next("the object");
    a.finish();
    const GameObject* o = s.find(selector);
    s.expect((o != nullptr) == want, o ? fmt::format("\"{}\"", o->name()) : no_match(selector));
}

// An object that is not found fails both the active and the inactive check: inactive means present
// but switched off, which keeps it distinct from missing.
void expect_activity(Session& s, Args& a, bool want) {
    const Token selector = a.next("the object");
    a.finish();
    const GameObject* o = s.find(selector);
    if (!o) return s.expect(false, no_match(selector));
    const bool active = o->active_in_hierarchy();
    // An object can be active itself and still be inactive in the hierarchy; the found text then
    // points to the parent. Only the hierarchy state decides the result.
    s.expect(active == want, active ? "active" : o->active_self() ? "inactive (a parent is inactive)" : "inactive");
}

void expect_count(Session& s, Args& a) {
    const Token selector = a.next("the objects");
    const auto n = a.integer("the count");
    a.finish();
    const auto all = s.objects(selector);
    // The size is cast to signed for the comparison, so a count of -1 simply never matches; an
    // unsigned comparison would turn it into a huge number.
    s.expect(static_cast<std::int64_t>(all.size()) == n, std::to_string(all.size()));
}

void expect_text(Session& s, Args& a) {
    const Token selector = a.next("the object");
    const std::string want = a.word("the text");
    a.finish();
    GameObject* o = s.find(selector);
    if (!o) return s.expect(false, no_match(selector));
    std::string got;
    // A Text takes precedence when the object also has an InputField. Having neither is a script
    // error and not a failed check, since there is nothing to compare.
    if (const auto* text = o->get<Text>()) got = text->text;
    else if (const auto* input = o->get<InputField>()) got = input->text;
    else throw ScriptError(fmt::format("\"{}\" has neither a Text nor an InputField", o->name()));
    s.expect(got == want, fmt::format("\"{}\"", got));
}

void expect_number(Session& s, Args& a, double actual, std::string_view what) {
    const double want = a.number(what);
    a.finish();
    // The bound is inclusive, and a NaN value fails because its comparison is false.
    s.expect(std::abs(actual - want) <= kDefaultTolerance, format_number(actual));
}

void expect_scene(Session& s, Args& a) {
    const std::string want = a.word("the scene name");
    a.finish();
    const std::string& got = s.engine().scenes().active_name();
    // An empty active name is reported as no scene, so the output does not show a bare pair of
    // quotes.
    s.expect(got == want, got.empty() ? std::string("no scene") : fmt::format("\"{}\"", got));
}

void expect_audio(Session& s, Args& a) {
    const Token selector = a.next("the object");
    const std::string want = a.choice("playing, paused or stopped", {"playing", "paused", "stopped"});
    a.finish();
    GameObject* o = s.find(selector);
    if (!o) return s.expect(false, no_match(selector));
    const auto* audio = o->get<AudioSource>();
    // A missing component is a mistake in the script and throws, whereas a missing object above
    // only fails the check.
    if (!audio) throw ScriptError(fmt::format("\"{}\" has no AudioSource", o->name()));
    s.expect(audio->state == want, audio->state);
}

void expect_log(Session& s, Args& a) {
    const std::string want = a.word("the text");
    a.finish();
    // The session is told of the wanted text before the check, whether or not the log contains it.
    s.log_expected(want);
    s.expect(s.engine().log().contains(want), "no such log line");
}

void expect_position(Session& s, Args& a) {
    const Token selector = a.next("the object");
    const double x = a.number("x"), y = a.number("y");
    std::optional<double> z;
    // z is optional, so the next word has to be looked at before it is taken. In "1 2 tolerance
    // 0.5" z stays unset and 0.5 becomes the tolerance; in "1 2 3" z is 3 and the default
    // tolerance applies.
    if (!a.empty() && a.peek()->text != "tolerance") z = a.number("z");
    double tolerance = kPositionTolerance;
    if (!a.empty()) {
        a.choice("the word tolerance", {"tolerance"});
        tolerance = a.number("the tolerance");
    }
    a.finish();
    GameObject* o = s.find(selector);
    if (!o) return s.expect(false, no_match(selector));
    const Vec3 p = o->position();
    // Each axis is compared on its own, so the accepted region is a box and not a sphere. With x
    // wanted as 1 and a tolerance of 0.5, 1.5 passes and 1.6 fails. An unset z is not compared at
    // all.
    const bool ok = std::abs(p.x - x) <= tolerance && std::abs(p.y - y) <= tolerance &&
                    (!z || std::abs(p.z - *z) <= tolerance);
    s.expect(ok, position_text(p));
}

}  // namespace

void cmd_expect(Session& s, Args& a) {
    const std::string what = a.choice("what to expect",
                                      {"key", "field", "exists", "missing", "active", "inactive", "count", "text",
                                       "scene", "timescale", "volume", "audio", "log", "position"});
    // choice has already rejected unknown words, so the final else can only be position. A word
    // added to the list above needs its own branch here, or it would be handled as a position.
    if (what == "key") expect_key(s, a);
    else if (what == "field") expect_field(s, a);
    else if (what == "exists") expect_presence(s, a, true);
    else if (what == "missing") expect_presence(s, a, false);
    else if (what == "active") expect_activity(s, a, true);
    else if (what == "inactive") expect_activity(s, a, false);
    else if (what == "count") expect_count(s, a);
    else if (what == "text") expect_text(s, a);
    else if (what == "scene") expect_scene(s, a);
    else if (what == "timescale") expect_number(s, a, s.engine().time_scale(), "the time scale");
    else if (what == "volume") expect_number(s, a, s.engine().services().app.master_volume(), "the volume");
    else if (what == "audio") expect_audio(s, a);
    else if (what == "log") expect_log(s, a);
    else expect_position(s, a);
}

}  // namespace korvalin::sim
