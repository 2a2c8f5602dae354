// contact, new, spawn, destroy, set, rename: changes to the scene's objects.
#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "sim/commands.h"
#include "sim/field_access.h"
#include "sim/field_values.h"
#include "sim/script_error.h"
#include "sim/session.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {
// Three numbers ahead: a position.
bool position_ahead(const Args& a) {
    // Only peeks, so the cursor stays put when the answer is no. Fewer than three words left, or
    // one that is not a number among the next three, gives false.
    for (std::size_t i = 0; i < 3; ++i)
        if (!a.peek(i) || !parse_number(a.peek(i)->text)) return false;
    return true;
}

Vec3 position(Args& a) {
    // The declarators are evaluated from left to right, which keeps the words in x, y, z order. As
    // arguments of a single function call their order would not be guaranteed.
    const double x = a.number("x"), y = a.number("y"), z = a.number("z");
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
}  // namespace

void cmd_contact(Session& s, Args& a) {
    const std::string what = a.choice("begin or end", {"begin", "end"});
    GameObject& first = s.object(a.next("the first object"));
    GameObject& second = s.object(a.next("the second object"));
    a.finish();
    // Compares addresses, so two different selectors that resolve to the same object are caught as
    // well.
    if (&first == &second) throw ScriptError("an object cannot touch itself");
    if (what == "begin") s.engine().physics().force_begin(first, second);
    else s.engine().physics().force_end(first, second);
}

void cmd_new(Session& s, Args& a) {
    const std::string name = a.word("the name");
    std::string tag;
    // A tag must be unquoted and have something after the '#'. A quoted "#door" or a lone # is
    // left for the parts that follow.
    if (const Token* t = a.peek(); t && !t->quoted && t->text.size() > 1 && t->text.front() == '#')
        tag = a.word("the tag").substr(1);
    std::optional<Vec3> at;
    // Optional parts come in a fixed order: tag, position, parent. In "Box 1 2 3 Root" the numbers
    // are the position; in "Box 5" the single number is read as the parent's selector.
    if (position_ahead(a)) at = position(a);
    GameObject* parent = a.empty() ? nullptr : &s.object(a.next("the parent"));
    // Runs before create_object, so leftover words stop the command with no object made.
    a.finish();
    GameObject& o = s.engine().create_object(name, parent);
    o.set_tag(tag);
    if (at) o.set_position(*at);
}

void cmd_spawn(Session& s, Args& a) {
    const std::string name = a.word("the template name");
    const Vec3 at = position(a);
    GameObject* parent = a.empty() ? nullptr : &s.object(a.next("the parent"));
    a.finish();
    const TemplateRef what{name, s.engine().assets().template_blueprint(name)};
    s.engine().instantiate(what, at, 0, parent);
}

void cmd_destroy(Session& s, Args& a) {
    GameObject& target = s.object(a.next("the object"));
    a.finish();
    // As game code destroys: the object goes at the end of the next frame.
    s.engine().world().destroy(target);
}

void cmd_set(Session& s, Args& a) {
    GameObject& target = s.object(a.next("the object"));
    const FieldPath path = parse_field_path(a.word("Component.field"));
    const Token value_word = a.next("the value");
    a.finish();
    const FieldTarget field = find_field(target, path);
    // An empty setter marks a field that can be read but not set.
    if (!field.set) throw ScriptError(fmt::format("{} cannot be set", path.text()));
    const Value value = value_from_token(field.kind, value_word, s.resolver());
    // The value for a component reference is an object, so the object must carry the component
    // type the field expects. A null reference skips the test and can be set.
    if (field.kind == FieldKind::ComponentRef) {
        const GameObject* o = std::get<ObjectRef>(value).get();
        if (o && !o->get(field.component_type))
            throw ScriptError(fmt::format("\"{}\" has no {} component", o->name(), field.component_type));
    }
    field.set(value);
}

void cmd_rename(Session& s, Args& a) {
    GameObject& target = s.object(a.next("the object"));
    const std::string name = a.word("the new name");
    a.finish();
    target.set_name(name);
}

}  // namespace korvalin::sim
