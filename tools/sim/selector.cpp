/*
 * Turns a script word into a Selector and finds the objects it describes. parse_selector peels the
 * word from the outside in: first the index at the end, then the leading # or @, then the filters.
 * find_all tests the world's objects against the result and find_one applies the index to that
 * list, so an index counts matches and not objects.
 */
#include "sim/selector.h"

#include <fmt/format.h>

#include "platform/core/component.h"
#include "platform/core/world.h"
#include "sim/field_values.h"
#include "sim/script_error.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {

// Takes a trailing ":N" off `text`.
std::optional<std::size_t> take_index(std::string& text) {
    // "Tower:2" gives 2 and leaves "Tower". When the part after the last colon is not a plain
    // unsigned number, the text stays whole and the colon belongs to the name.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
    const auto n = parse_integer(std::string_view(text).substr(colon + 1));
    if (!n || *n < 0 || text[colon + 1] == '+' || text[colon + 1] == '-') return std::nullopt;
    text.erase(colon);
    return static_cast<std::size_t>(*n);
}

// Cuts `text` at the first bracket and reads the rest as filters back to back:
// "Slider[value=1][min=0]" leaves "Slider" and gives two filters. `written` is the uncut word,
// needed for messages because `text` has been shortened by then.
std::vector<FieldFilter> take_filters(std::string& text, const std::string& written) {
    std::vector<FieldFilter> filters;
    const auto open = text.find('[');
    if (open == std::string::npos) return filters;
    std::string rest = text.substr(open);
    text.erase(open);
    while (!rest.empty()) {
        const auto close = rest.find(']');
        if (rest.front() != '[' || close == std::string::npos)
            throw ScriptError(fmt::format("selector \"{}\": a filter is written [field=value]", written));
        const std::string inside = rest.substr(1, close - 1);
        // The first = splits the filter, so "[label=a=b]" compares the field label with "a=b". An
        // empty value is accepted, an empty field name is not.
        const auto eq = inside.find('=');
        if (eq == std::string::npos || eq == 0)
            throw ScriptError(fmt::format("selector \"{}\": filter \"[{}]\" is not [field=value]", written, inside));
        FieldFilter f;
        f.field.field = inside.substr(0, eq);
        f.value = Token{inside.substr(eq + 1), false};
        filters.push_back(std::move(f));
        rest.erase(0, close + 1);
    }
    return filters;
}

// The filters are joined by "and"; an empty list passes.
bool passes(GameObject& o, const std::vector<FieldFilter>& filters) {
    for (const auto& f : filters) {
        const FieldTarget target = find_field(o, f.field);
        if (!match_value(target.get(), target.kind, f.value, kDefaultTolerance).ok) return false;
    }
    return true;
}

bool matches(GameObject& o, const Selector& s) {
    switch (s.kind) {
        case Selector::Kind::Name: return o.name() == s.text;
        case Selector::Kind::Tag: return o.tag() == s.text;
        case Selector::Kind::Component:
            // Transform skips the component lookup, so a bare @Transform matches every object.
            if (s.text != "Transform" && !o.get(s.text)) return false;
            return passes(o, s.filters);
        case Selector::Kind::Path: {
            // The object at the end of the path: walk up from it.
            std::string_view path = s.text;
            const GameObject* at = &o;
            while (true) {
                const auto slash = path.rfind('/');
                const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
                if (!at || at->name() != last) return false;
                // The first name of the path must belong to a root. For "A/B", an object B under A
                // matches only if A has no parent; a plain name matches at any depth.
                if (slash == std::string_view::npos) return at->parent() == nullptr;
                path = path.substr(0, slash);
                at = at->parent();
            }
        }
    }
    return false;
}

}  // namespace

Selector parse_selector(const Token& token) {
    Selector s;
    s.written = token.text;
    std::string text = token.text;
    if (text.empty()) throw ScriptError("an empty selector");
    // Quotes switch off the special characters: "Tower:2" or "#1" in quotes is an object's full
    // name, and no index is set.
    if (token.quoted) {
        s.kind = text.find('/') != std::string::npos ? Selector::Kind::Path : Selector::Kind::Name;
        s.text = text;
        return s;
    }
    // The index goes first because take_filters refuses anything after the last bracket, as in
    // "@Slider[value=1]:2".
    s.index = take_index(text);
    if (text.front() == '#') {
        s.kind = Selector::Kind::Tag;
        s.text = text.substr(1);
    } else if (text.front() == '@') {
        s.kind = Selector::Kind::Component;
        text.erase(0, 1);
        s.filters = take_filters(text, token.text);
        for (auto& f : s.filters) f.field.component = text;
        s.text = text;
    } else {
        s.kind = text.find('/') != std::string::npos ? Selector::Kind::Path : Selector::Kind::Name;
        s.text = text;
    }
    if (s.text.empty()) throw ScriptError(fmt::format("selector \"{}\" names nothing", token.text));
    if (s.kind == Selector::Kind::Path &&
        (s.text.front() == '/' || s.text.back() == '/' || s.text.find("//") != std::string::npos))
        throw ScriptError(fmt::format("selector \"{}\": a path is Root/Child/...", token.text));
    return s;
}

std::vector<GameObject*> find_all(const World& world, const Selector& s) {
    // Two lists keep the world's order within each group while the active objects move to the
    // front.
    std::vector<GameObject*> active, inactive;
    world.for_each([&](GameObject& o) {
        if (!matches(o, s)) return;
        (o.active_in_hierarchy() ? active : inactive).push_back(&o);
    });
    active.insert(active.end(), inactive.begin(), inactive.end());
    return active;
}

GameObject* find_one(const World& world, const Selector& s) {
    const auto all = find_all(world, s);
    // With Tower objects created as inactive T1, active T2 and active T3, index 0 is T2, 1 is T3,
    // 2 is T1, and 3 gives nullptr.
    const std::size_t i = s.index.value_or(0);
    return i < all.size() ? all[i] : nullptr;
}

}  // namespace korvalin::sim
