// Parsing and checking of scene and template data (see docs/scene-format.md).
#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "platform/core/assets.h"
#include "platform/core/data_file.h"
#include "platform/core/data_json.h"
#include "platform/core/json_limits.h"
#include "platform/core/reflection.h"

namespace korvalin {

// Names are gathered from this object upwards and then written in reverse. A nameless top object
// is left out, so a Gun in a Ship under a scene's root gives "Ship/Gun". The text "(scene root)"
// appears only when the nameless root itself is asked.
std::string ObjectBlueprint::path() const {
    if (!parent) return name.empty() ? "(scene root)" : name;
    std::vector<const std::string*> names{&name};
    for (const ObjectBlueprint* at = parent; at && !(at->name.empty() && !at->parent); at = at->parent)
        names.push_back(&at->name);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return out;
}

namespace {

// Levels of objects in one tree, the root counting as one. The engine walks
// object trees recursively (transforms, building, activation), so data that
// nests deeper is refused at load rather than left to exhaust the stack.
constexpr int kMaxDepth = 64;

// Objects one scene or template file may build, its templates' copies
// included: templates that copy each other can multiply a few lines of data
// into millions of objects.
constexpr std::size_t kMaxObjects = 20000;

// Counts the node itself as well as all below it, so a lone object gives 1. Callers that have
// already counted the root must take one off.
std::size_t count_objects(const ObjectBlueprint& node) {
    std::size_t count = 0;
    std::vector<const ObjectBlueprint*> stack{&node};
    while (!stack.empty()) {
        const ObjectBlueprint* at = stack.back();
        stack.pop_back();
        ++count;
        for (const auto& c : at->children) stack.push_back(c.get());
    }
    return count;
}

// The number of levels from this node down, itself included: 1 for an object without children, 2
// for one with children but no grandchildren.
int height(const ObjectBlueprint& node) {
    int deepest = 0;
    std::vector<std::pair<const ObjectBlueprint*, int>> stack{{&node, 1}};
    while (!stack.empty()) {
        const auto [at, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto& c : at->children) stack.push_back({c.get(), depth + 1});
    }
    return deepest;
}

// Copies a tree into `to` and notes in `map` which copy stands for which original. It does not set
// the parent of `to`, and it appends children, so `to` must start without any. The copied fields
// still point into the old tree until remap has run. Each child is held by a unique_ptr, so the
// addresses in `map` stay good while the child lists grow.
void clone_into(const ObjectBlueprint& from, ObjectBlueprint& to,
                std::unordered_map<const ObjectBlueprint*, const ObjectBlueprint*>& map) {
    to.name = from.name;
    to.tag = from.tag;
    to.active = from.active;
    to.survive = from.survive;
    to.transform = from.transform;
    to.components = from.components;
    to.source = from.source;
    map[&from] = &to;
    for (const auto& c : from.children) {
        auto child = std::make_unique<ObjectBlueprint>();
        child->parent = &to;
        clone_into(*c, *child, map);
        to.children.push_back(std::move(child));
    }
}

// Second half of a copy: pointers to objects inside the copied tree are turned to their copies,
// while a pointer to anything outside `map` is kept. References that were already linked thus stay
// linked, now within the copy, and need no new path lookup.
void remap(ObjectBlueprint& node, const std::unordered_map<const ObjectBlueprint*, const ObjectBlueprint*>& map) {
    auto through = [&map](const ObjectBlueprint* p) {
        auto it = map.find(p);
        return it == map.end() ? p : it->second;
    };
    for (auto& c : node.components)
        for (auto& f : c.fields) {
            f.base = through(f.base);
            for (auto& t : f.targets) t = t ? through(t) : nullptr;
        }
    for (auto& child : node.children) remap(*child, map);
}

}  // namespace

// Two passes are needed because a field may point to an object further on in the tree, which has
// no copy yet while clone_into is at work.
std::unique_ptr<ObjectBlueprint> ObjectBlueprint::clone() const {
    auto copy = std::make_unique<ObjectBlueprint>();
    std::unordered_map<const ObjectBlueprint*, const ObjectBlueprint*> map;
    clone_into(*this, *copy, map);
    remap(*copy, map);
    return copy;
}

namespace {
// "#rrggbb[aa]", [r, g, b] or [r, g, b, a] (0-255).
std::optional<Color> written_color(const DataJson& v) {
    if (v.IsString()) {
        const std::string_view s = text_of(v);
        // Only these two lengths leave an even number of digits after the '#', so the loop below
        // can read s[i + 1] for each i without passing the end.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
        const auto digit = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        std::uint8_t c[4] = {0, 0, 0, 255};
        // i takes the odd places 1, 3, 5 (and 7), and i / 2 turns them into 0, 1, 2 (and 3).
        // "#ff8000" gives 255, 128, 0, and the alpha keeps its starting 255.
        for (std::size_t i = 1; i < s.size(); i += 2) {
            const int hi = digit(s[i]), lo = digit(s[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    if (!v.IsArray() || v.Size() < 3 || v.Size() > 4) return std::nullopt;
    std::uint8_t c[4] = {255, 255, 255, 255};
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        // IsInt looks at how the number is stored, so one held as a double is refused even when it
        // is whole. The range check must come before the cast, which would wrap 256 to 0.
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255) return std::nullopt;
        c[i] = static_cast<std::uint8_t>(v[i].GetInt());
    }
    return Color{c[0], c[1], c[2], c[3]};
}
}  // namespace

// Turns JSON into checked object descriptions. One parser per file being read.
class DataParser {
public:
    // The library is held by reference and must outlive the parser. `source` opens each error
    // message and becomes the source of the objects made here.
    DataParser(AssetLibrary& lib, std::string source) : lib_(lib), source_(std::move(source)) {}

    // Names and values in the message are the data's own: each part is cut
    // to a bounded excerpt.
    [[noreturn]] void fail(const ObjectBlueprint* node, const std::string& why) const {
        // The path and the reason are cut separately, so a very long path cannot crowd the reason
        // out. A null node means no object can be named yet, as for the root of a template.
        throw LoadError(fmt::format("{}: {}: {}", source_,
                                    quote_excerpt(node ? node->path() : std::string("(file)"), 300),
                                    quote_excerpt(why, 1200)));
    }

    // Counts `count` more objects built from this file; refuses past the bound.
    void build(std::size_t count, const ObjectBlueprint* node, const std::string& how) {
        // The total runs on for the parser's whole life, so the bound holds for the file and not
        // for one branch. Exactly 20000 objects pass; the next one is refused.
        objects_ += count;
        if (objects_ > kMaxObjects)
            fail(node, fmt::format("the file builds more than {} objects ({} so far{})", kMaxObjects, objects_, how));
    }

    // The members of a JSON object in the order of their keys (the order
    // fields are applied in); a key given twice is refused.
    std::vector<const DataJson::Member*> members(const DataJson& j, const ObjectBlueprint* node) const {
        // `j` must be an object. The result points into it, so it must not outlive the document.
        // Sorting puts equal keys side by side, which is why comparing neighbours is enough to
        // find a repeated one.
        std::vector<const DataJson::Member*> sorted;
        sorted.reserve(j.MemberCount());
        for (const auto& m : j.GetObject()) sorted.push_back(&m);
        std::sort(sorted.begin(), sorted.end(), [](const DataJson::Member* a, const DataJson::Member* b) {
            return text_of(a->name) < text_of(b->name);
        });
        for (std::size_t i = 1; i < sorted.size(); ++i)
            if (text_of(sorted[i]->name) == text_of(sorted[i - 1]->name))
                fail(node, fmt::format("key \"{}\" is given twice", text_of(sorted[i]->name)));
        return sorted;
    }

    // `depth` is the level of this object in its file's tree (a root is 1).
    std::unique_ptr<ObjectBlueprint> object(const DataJson& j, const ObjectBlueprint* parent,
                                            const ObjectBlueprint* file_root, int depth) {
        auto node = std::make_unique<ObjectBlueprint>();
        node->parent = parent;
        node->source = source_;
        // Failures up to the reading of the name are reported on the parent, since this object has
        // no name to show yet.
        if (!j.IsObject()) fail(parent, "an object must be a JSON object");
        build(1, parent, "");
        if (depth > kMaxDepth) fail(parent, fmt::format("objects nest deeper than {} levels", kMaxDepth));
        const auto keys = members(j, parent);
        const DataJson* name = nullptr;
        const DataJson* template_name = nullptr;
        const DataJson* components = nullptr;
        const DataJson* children = nullptr;
        // These four are picked out before the others are applied. In key order "active" comes
        // before "template", so a single pass would set it and then lose it when the template is
        // copied over the node.
        for (const auto* m : keys) {
            const std::string_view key = text_of(m->name);
            if (key == "name") name = &m->value;
            else if (key == "template") template_name = &m->value;
            else if (key == "components") components = &m->value;
            else if (key == "children") children = &m->value;
        }
        // Set before the template is loaded so that an error there can show this object's path.
        if (name) node->name = text(*name, node.get(), "name");
        if (template_name) {
            const std::string tname = text(*template_name, node.get(), "template");
            auto t = template_or_fail(tname, node.get());
            // The template's root takes this object's own level, hence the minus one. At depth 3 a
            // template of height 62 reaches level 64 and passes; one of height 63 is refused. This
            // is checked before anything is copied.
            if (depth - 1 + height(*t) > kMaxDepth)
                fail(node.get(),
                     fmt::format("with template \"{}\" the objects nest deeper than {} levels", tname, kMaxDepth));
            // The template's root becomes this node, which the call above has already counted, so
            // only the objects below it are added.
            build(count_objects(*t) - 1, node.get(), fmt::format(", with template \"{}\"", tname));
            // clone_into overwrites the name along with everything else, so a written name is put
            // back afterwards. Without one, the object goes by the name of the template's root.
            const std::string keep_name = node->name;
            std::unordered_map<const ObjectBlueprint*, const ObjectBlueprint*> map;
            clone_into(*t, *node, map);
            remap(*node, map);
            node->parent = parent;
            if (name) node->name = keep_name;
        }
        if (node->name.empty()) fail(parent, "an object needs a name");
        // Paths in a file start from its root. A scene passes its nameless root in, while a
        // template passes null, so its first object becomes the base for itself and all objects
        // below it.
        if (!file_root) file_root = node.get();  // a template's own root
        for (const auto* m : keys) {
            const std::string_view key = text_of(m->name);
            const DataJson& value = m->value;
            if (key == "name" || key == "template" || key == "components" || key == "children") continue;
            if (key == "tag") node->tag = text(value, node.get(), key);
            else if (key == "active") node->active = boolean(value, node.get(), key);
            else if (key == "survive") node->survive = boolean(value, node.get(), key);
            else if (key == "position") node->transform.position = vec3(value, node.get(), key);
            else if (key == "rotation") node->transform.rotation = number(value, node.get(), key);
            else if (key == "scale") {
                // vec3 fills a missing z with 0, which suits a position but would flatten a scale.
                // [2, 2] therefore becomes (2, 2, 1).
                node->transform.scale = vec3(value, node.get(), key);
                if (value.Size() == 2) node->transform.scale.z = 1;
            } else fail(node.get(), fmt::format("unknown key \"{}\"", key));
        }
        if (components) {
            if (!components->IsArray()) fail(node.get(), "\"components\" must be a list");
            for (const auto& cj : components->GetArray()) component(cj, *node, file_root);
        }
        if (children) {
            if (!children->IsArray()) fail(node.get(), "\"children\" must be a list");
            // Written children are added after those copied from the template. One with the same
            // name as a template's child does not merge with it, and a path with that name finds
            // the template's child, which comes first.
            for (const auto& chj : children->GetArray())
                node->children.push_back(object(chj, node.get(), file_root, depth + 1));
        }
        return node;
    }

    void component(const DataJson& j, ObjectBlueprint& node, const ObjectBlueprint* file_root) {
        // An entry that is not an object is treated like one without a type. Past the check below,
        // `j` is known to be an object, as members requires.
        const DataJson* type_value = j.IsObject() ? member(j, "type") : nullptr;
        if (!type_value || !type_value->IsString()) fail(&node, "a component needs a \"type\"");
        const std::string type_name(text_of(*type_value));
        const TypeInfo* type = lib_.types_.find(type_name);
        if (!type) fail(&node, fmt::format("unknown component \"{}\"", type_name));
        // Data on a template copy adds to or overrides the component of that type.
        ComponentBlueprint* blueprint = nullptr;
        // Because an existing entry is reused, an object has at most one component of a type. Two
        // entries of the same type in one list also merge into one.
        for (auto& c : node.components)
            if (c.type == type) blueprint = &c;
        if (!blueprint) {
            // push_back may move the whole list, so the pointer is taken only afterwards. It stays
            // good through the loop below, which adds fields but no components.
            node.components.push_back(ComponentBlueprint{type, {}});
            blueprint = &node.components.back();
        }
        for (const auto* m : members(j, &node)) {
            const std::string key(text_of(m->name));
            if (key == "type") continue;
            const FieldInfo* f = type->field(key);
            if (!f) fail(&node, fmt::format("component {} has no field \"{}\"", type_name, key));
            FieldAssign a = field(*f, m->value, node, type_name);
            // The base is the root of the file that wrote the value, not of the template being
            // changed. Fields left as the template wrote them keep the root of the template's copy
            // as their base.
            a.base = file_root;
            // A new value replaces the old one whole and moves to the end of the field order.
            // Lists are not joined: a template's [1, 2] overridden with [3] gives [3].
            std::erase_if(blueprint->fields, [f](const FieldAssign& old) { return old.field == f; });
            blueprint->fields.push_back(std::move(a));
        }
    }

    // Turns one JSON value into an assignment according to the field's kind. Plain values are
    // complete here. References to objects are only stored as paths, because the object meant may
    // come later in the file; link looks them up once the tree is whole.
    FieldAssign field(const FieldInfo& f, const DataJson& v, const ObjectBlueprint& node,
                      const std::string& type_name) {
        FieldAssign a;
        a.field = &f;
        // Made only for a message: most fields are fine.
        auto what = [&] { return fmt::format("{}.{}", type_name, f.name); };
        // This does not return, as fail throws. The code after each check can therefore rely on
        // the type it has tested, which RapidJSON's getters require.
        auto wrong = [&](const char* expected) {
            fail(&node, fmt::format("{} needs {}, not {}", what(), expected, json_excerpt(v)));
        };
        switch (f.kind) {
            case FieldKind::Bool:
                if (!v.IsBool()) wrong("true or false");
                a.value = v.GetBool();
                break;
            case FieldKind::Int:
                if (!v.IsInt()) wrong("a whole number from -2147483648 to 2147483647");
                a.value = v.GetInt();
                break;
            case FieldKind::Float:
                if (!is_float(v)) wrong("a number");
                a.value = as_float(v);
                break;
            case FieldKind::Text:
                if (!v.IsString()) wrong("a text");
                a.value = std::string(text_of(v));
                break;
            case FieldKind::Vec2: {
                // vec3 does the checking, so a list of three numbers is accepted too and its third
                // number is dropped.
                const Vec3 p = vec3(v, &node, what());
                a.value = Vec2{p.x, p.y};
                break;
            }
            case FieldKind::Vec3: a.value = vec3(v, &node, what()); break;
            case FieldKind::Color: a.value = color(v, &node, what()); break;
            case FieldKind::Object:
            case FieldKind::ComponentRef:
                // Null and an empty text both become an empty path, which link_field turns into a
                // null target rather than an error.
                if (v.IsNull()) a.paths.push_back("");
                else if (v.IsString()) a.paths.emplace_back(text_of(v));
                else wrong("an object path or null");
                break;
            case FieldKind::ObjectList:
                if (!v.IsArray()) wrong("a list of object paths");
                for (const auto& e : v.GetArray()) {
                    if (e.IsNull()) a.paths.push_back("");
                    else if (e.IsString()) a.paths.emplace_back(text_of(e));
                    else wrong("a list of object paths");
                }
                break;
            case FieldKind::Template:
                if (v.IsNull()) {
                    a.value = TemplateRef{};
                    break;
                }
                if (!v.IsString()) wrong("a template name");
                // The template is loaded at once, so a missing or faulty one is reported while
                // this file is read. For the same reason a template with a field naming itself is
                // refused as a loop. Its objects do not count towards this file's bound, since
                // nothing is copied here.
                a.value = TemplateRef{std::string(text_of(v)), template_or_fail(std::string(text_of(v)), &node)};
                break;
            case FieldKind::TemplateList: {
                if (!v.IsArray()) wrong("a list of template names");
                std::vector<TemplateRef> list;
                for (const auto& e : v.GetArray()) {
                    // Null keeps its place as an empty entry, so the positions of the others match
                    // the written list.
                    if (e.IsNull()) {
                        list.push_back({});
                        continue;
                    }
                    if (!e.IsString()) wrong("a list of template names");
                    const std::string name(text_of(e));
                    list.push_back(TemplateRef{name, template_or_fail(name, &node)});
                }
                a.value = std::move(list);
                break;
            }
            case FieldKind::FloatList: {
                if (!v.IsArray()) wrong("a list of numbers");
                std::vector<float> list;
                for (const auto& e : v.GetArray()) {
                    if (!is_float(e)) wrong("a list of numbers");
                    list.push_back(as_float(e));
                }
                a.value = std::move(list);
                break;
            }
            case FieldKind::TextList: {
                if (!v.IsArray()) wrong("a list of texts");
                std::vector<std::string> list;
                for (const auto& e : v.GetArray()) {
                    if (!e.IsString()) wrong("a list of texts");
                    list.emplace_back(text_of(e));
                }
                a.value = std::move(list);
                break;
            }
            case FieldKind::Bindings:
                if (!v.IsArray()) wrong("a list of calls {\"target\": path, \"call\": \"Component.Operation\"}");
                for (const auto& e : v.GetArray()) {
                    // The call is checked before the other keys, so an entry that is no object at
                    // all gets the message showing the expected form. After that `e` is known to
                    // be an object.
                    const DataJson* call_value = e.IsObject() ? member(e, "call") : nullptr;
                    if (!call_value || !call_value->IsString())
                        wrong("a list of calls {\"target\": path, \"call\": \"Component.Operation\"}");
                    for (const auto* m : members(e, &node)) {
                        const std::string_view key = text_of(m->name);
                        if (key != "target" && key != "call" && key != "arg")
                            fail(&node,
                                 fmt::format("{}: a call has no key \"{}\" (only target, call and arg)", what(), key));
                    }
                    const DataJson* target = member(e, "target");
                    if (target && !target->IsString())
                        fail(&node, fmt::format("{}: the target of a call is an object path, not {}", what(),
                                                json_excerpt(*target)));
                    const std::string call(text_of(*call_value));
                    // Splits at the first dot: in "Door.Open" it is at 4, giving "Door" and
                    // "Open". With nothing on one side, as in ".Open" or "Door.", the call is
                    // refused. Further dots stay in the operation's name.
                    const auto dot = call.find('.');
                    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
                        fail(&node, fmt::format("{}: call \"{}\" is not Component.Operation", what(), call));
                    Binding b;
                    b.component = call.substr(0, dot);
                    b.operation = call.substr(dot + 1);
                    // Without the key the argument stays empty, and link_field decides whether the
                    // operation allows that. A written null is not the same as leaving it out: it
                    // is refused.
                    if (const DataJson* arg = member(e, "arg")) {
                        if (is_float(*arg)) b.argument = as_float(*arg);
                        else if (arg->IsString()) b.argument = std::string(text_of(*arg));
                        else fail(&node, fmt::format("{}: argument must be a number or a text", what()));
                    }
                    // A missing target means ".", the root of the file. Paths and bindings grow
                    // together, one of each per call, because link_field pairs them by position.
                    a.paths.push_back(target ? std::string(text_of(*target)) : std::string("."));
                    a.bindings.push_back(std::move(b));
                }
                break;
        }
        // No paths means nothing to look up, so link can pass the field by. This also covers an
        // empty list of objects or calls.
        if (a.paths.empty()) a.linked = true;
        return a;
    }

    // Resolves every unlinked reference of the tree rooted at `root`.
    void link(ObjectBlueprint& root) {
        // Needs the finished tree, since a path may lead to any part of it. Fields that came with
        // a template copy are already linked, and remap has turned them to the copy, so only those
        // written in this file are resolved here.
        for (auto& c : root.components) {
            for (auto& f : c.fields)
                if (!f.linked) link_field(root, c, f);
            // Runs after the component's fields are linked, so the check can look at the targets.
            // Components copied from a template are checked again, because this file may have
            // changed some of their fields.
            if (c.type->validate)
                if (auto why = c.type->validate(c)) fail(&root, fmt::format("{}: {}", c.type->name, *why));
        }
        for (auto& child : root.children) link(*child);
    }

    // Wraps the error in the place where the template was asked for. With templates inside
    // templates the message grows into a chain, from the outer file down to the cause.
    std::shared_ptr<const ObjectBlueprint> template_or_fail(const std::string& name, const ObjectBlueprint* node) {
        try {
            return lib_.template_blueprint(name);
        } catch (const LoadError& e) {
            fail(node, fmt::format("template \"{}\" cannot be used: {}", name, e.what()));
        }
    }

private:
    AssetLibrary& lib_;
    std::string source_;
    std::size_t objects_ = 0;

    // Walks a path from `base`, which must not be null, one part at a time. From Room,
    // "Door/../Lamp" goes to Door, back to Room and on to Lamp. Empty parts are skipped, so
    // doubled or closing slashes do no harm. The result is null when a name is not found or ".."
    // climbs above the top.
    static const ObjectBlueprint* resolve(const ObjectBlueprint* base, const std::string& path) {
        if (path == ".") return base;
        const ObjectBlueprint* at = base;
        std::size_t start = 0;
        while (start <= path.size()) {
            const auto slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // After the last part `start` is set one past the size, which ends the loop. Being
            // equal to the size is still allowed: it is the empty part after a closing slash.
            start = slash == std::string::npos ? path.size() + 1 : slash + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                at = at->parent;
                if (!at) return nullptr;
                continue;
            }
            const ObjectBlueprint* next = nullptr;
            for (const auto& c : at->children)
                if (c->name == part) {
                    // Among children of the same name the first one is taken.
                    next = c.get();
                    break;
                }
            if (!next) return nullptr;
            at = next;
        }
        return at;
    }

    void link_field(const ObjectBlueprint& node, const ComponentBlueprint& c, FieldAssign& f) {
        const std::string what = fmt::format("{}.{}", c.type->name, f.field->name);
        // Each path adds exactly one target, null for an empty path, so both lists keep the same
        // positions.
        f.targets.clear();
        for (std::size_t i = 0; i < f.paths.size(); ++i) {
            const std::string& p = f.paths[i];
            if (p.empty()) {
                f.targets.push_back(nullptr);
                continue;
            }
            // "." in a scene leads to the nameless root and is refused below. A call in a scene
            // must therefore name its target, while in a template a call without one goes to the
            // template's root.
            const ObjectBlueprint* t = resolve(f.base, p);
            // A scene's nameless root holds its root objects; it is no object of its own.
            if (!t || (!t->parent && t->name.empty()))
                fail(&node, fmt::format("{}: reference \"{}\" resolves to nothing", what, p));
            // The components are looked up on the target in the finished tree, so those it got
            // from a template count as well.
            if (f.field->kind == FieldKind::ComponentRef) {
                bool has = false;
                for (const auto& tc : t->components) has = has || tc.type->name == f.field->component_type;
                if (!has) fail(&node, fmt::format("{}: \"{}\" has no {} component", what, p, f.field->component_type));
            }
            if (f.field->kind == FieldKind::Bindings) {
                const Binding& b = f.bindings[i];
                const TypeInfo* bt = nullptr;
                // The operation is sought on the type of the component found on the target, so a
                // call to a component the target lacks fails here, at load.
                for (const auto& tc : t->components)
                    if (tc.type->name == b.component) bt = tc.type;
                if (!bt) fail(&node, fmt::format("{}: \"{}\" has no {} component", what, p, b.component));
                const OperationInfo* op = bt->operation(b.operation);
                if (!op) fail(&node, fmt::format("{}: {} has no operation \"{}\"", what, b.component, b.operation));
                // A control may hand its own value to a call written without an argument.
                const OpKind supplied = c.type->bound_call_argument;
                // A call without an argument fits an operation that takes none, or one that takes
                // the kind the calling component supplies. If that is Number, a bare call to a
                // Text operation is refused. A written argument must match exactly, so a number
                // for an operation that takes none is refused too.
                const bool bare = std::holds_alternative<std::monostate>(b.argument);
                const bool arg_ok = (bare && (op->argument == OpKind::None || op->argument == supplied)) ||
                                    (op->argument == OpKind::Number && std::holds_alternative<float>(b.argument)) ||
                                    (op->argument == OpKind::Text && std::holds_alternative<std::string>(b.argument));
                if (!arg_ok)
                    fail(&node,
                         fmt::format("{}: {}.{} called with the wrong argument", what, b.component, b.operation));
            }
            f.targets.push_back(t);
        }
        f.linked = true;
    }

    std::string text(const DataJson& v, const ObjectBlueprint* node, std::string_view key) const {
        // An empty text passes; object itself checks that a name is not empty.
        if (!v.IsString()) fail(node, fmt::format("\"{}\" needs a text", key));
        return std::string(text_of(v));
    }
    bool boolean(const DataJson& v, const ObjectBlueprint* node, std::string_view key) const {
        if (!v.IsBool()) fail(node, fmt::format("\"{}\" needs true or false", key));
        return v.GetBool();
    }
    // A number that fits a float (every number the engine keeps is one).
    static bool is_float(const DataJson& v) {
        // The range is tested before as_float casts, because casting a double beyond the range of
        // float is undefined in C++. 1e39 is refused, while a tiny value passes and may round to
        // 0.
        if (!v.IsNumber()) return false;
        const double d = v.GetDouble();
        return std::isfinite(d) && std::abs(d) <= static_cast<double>(FLT_MAX);
    }
    // A whole number converts straight to float, as it is written.
    static float as_float(const DataJson& v) {
        // Call only after is_float. A double cannot hold every whole number above 2^53, so going
        // through one could round twice. Negative numbers take the first branch; the second serves
        // those too large for a signed 64-bit integer.
        if (v.IsInt64()) return static_cast<float>(v.GetInt64());
        if (v.IsUint64()) return static_cast<float>(v.GetUint64());
        return static_cast<float>(v.GetDouble());
    }
    float number(const DataJson& v, const ObjectBlueprint* node, std::string_view key) const {
        if (!is_float(v)) fail(node, fmt::format("\"{}\" needs a number, not {}", key, json_excerpt(v)));
        return as_float(v);
    }
    Vec3 vec3(const DataJson& v, const ObjectBlueprint* node, std::string_view key) const {
        // The size is checked first, as v[0] and v[1] are read below without another test. [1, 2]
        // gives (1, 2, 0).
        if (!v.IsArray() || v.Size() < 2 || v.Size() > 3)
            fail(node, fmt::format("\"{}\" needs [x, y] or [x, y, z], not {}", key, json_excerpt(v)));
        for (const auto& e : v.GetArray())
            if (!is_float(e)) fail(node, fmt::format("\"{}\" needs numbers, not {}", key, json_excerpt(v)));
        return {as_float(v[0]), as_float(v[1]), v.Size() == 3 ? as_float(v[2]) : 0.0f};
    }
    // A colour written out, or the name of one in the palette.
    Color color(const DataJson& v, const ObjectBlueprint* node, std::string_view key) const {
        // The first character decides: '#' means digits, anything else a palette name. An empty
        // text goes on to written_color, which refuses it. The names cannot clash with digits,
        // because the library's constructor refuses a palette name that is empty or starts with
        // '#'.
        if (v.IsString() && v.GetStringLength() > 0 && text_of(v)[0] != '#') {
            const auto it = lib_.palette_.find(std::string(text_of(v)));
            if (it == lib_.palette_.end())
                fail(node, fmt::format("\"{}\": the palette has no colour {}", key, json_excerpt(v)));
            return it->second;
        }
        if (auto c = written_color(v)) return *c;
        fail(node, fmt::format("\"{}\" needs [r, g, b] or [r, g, b, a] (0-255), \"#rrggbb[aa]\" or a palette "
                               "colour's name, not {}",
                               key, json_excerpt(v)));
    }
};

namespace {
// Turns the reader's error into a LoadError with the file's name, so that callers meet one kind of
// error for a file that cannot be read and one that cannot be parsed.
std::string read_text(const std::filesystem::path& file) {
    try {
        return read_data_file(file);
    } catch (const DataFileError& e) {
        throw LoadError(fmt::format("{}: cannot read the file: {}", file.string(), e.what()));
    }
}

// `parse` is parse_data_json for scenes and templates, parse_json_bounded for tables.
template <class Parse>
auto read_json_file(const std::filesystem::path& file, Parse parse) {
    // The text is freed on return, so what `parse` gives back must not point into it.
    const std::string text = read_text(file);
    try {
        return parse(text);
    } catch (const JsonError& e) {
        throw LoadError(fmt::format("{}: not valid JSON: {}", file.string(), e.what()));
    }
}

rapidjson::Document read_data_json(const std::filesystem::path& file) {
    return read_json_file(file, [](std::string_view text) { return parse_data_json(text); });
}
}  // namespace

// Template files are only listed here and parsed when first asked for, while the palette and the
// scene index are read at once. Each of them may be missing, but a palette or index that exists
// and is malformed makes the constructor throw.
AssetLibrary::AssetLibrary(std::filesystem::path root, const TypeRegistry& types)
    : root_(std::move(root)), types_(types) {
    std::error_code ec;
    const auto tdir = root_ / "templates";
    if (std::filesystem::is_directory(tdir, ec))
        for (const auto& e : std::filesystem::recursive_directory_iterator(tdir, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") {
                // emplace keeps the first entry when the name is taken, so `at` then leads to the
                // earlier file. The clash is only noted here; it becomes an error when
                // template_blueprint is asked for that name, so an unused pair does not stop the
                // start.
                const auto [at, fresh] = template_files_.emplace(e.path().stem().string(), e.path());
                // Which of two files of one name a folder walk meets first is chance: neither is used.
                if (!fresh) template_twins_[at->first] = {at->second, e.path()};
            }
    // The game's named colours: {"name": "#rrggbb[aa]" or [r, g, b(, a)], ...}.
    const auto palette = root_ / "palette.json";
    if (std::filesystem::exists(palette, ec)) {
        const rapidjson::Document j = read_data_json(palette);
        if (!j.IsObject()) throw LoadError(palette.string() + ": must map colour names to colours");
        for (const auto& entry : j.GetObject()) {
            const std::string name(text_of(entry.name));
            const DataJson& value = entry.value;
            const auto c = written_color(value);
            if (name.empty() || name[0] == '#' || !c)
                throw LoadError(fmt::format("{}: \"{}\": needs \"#rrggbb[aa]\" or [r, g, b] or [r, g, b, a] (0-255), "
                                            "not {}",
                                            palette.string(), quote_excerpt(name, 80), json_excerpt(value)));
            palette_[name] = *c;
        }
    }
    // The names are kept in the order of the list. Whether a scene of each name exists is not
    // checked here.
    const auto index = root_ / "scenes" / "index.json";
    if (std::filesystem::exists(index, ec)) {
        const rapidjson::Document j = read_data_json(index);
        if (!j.IsArray()) throw LoadError(index.string() + ": must be a list of scene names");
        for (const auto& e : j.GetArray()) {
            if (!e.IsString()) throw LoadError(index.string() + ": must be a list of scene names");
            scene_order_.emplace_back(text_of(e));
        }
    }
}

// Looks without parsing, so true means that a source for the scene exists, not that it will load.
bool AssetLibrary::has_scene(const std::string& name) const {
    std::error_code ec;
    if (scenes_.count(name) || std::filesystem::exists(root_ / "scenes" / (name + ".json"), ec)) return true;
    for (const auto& g : generators_)
        if (g.has(name)) return true;
    return false;
}

// Also true for a name that two files share or a file that is malformed; template_blueprint throws
// for those.
bool AssetLibrary::has_template(const std::string& name) const {
    return templates_.count(name) > 0 || template_files_.count(name) > 0;
}

// Loads a template on first use and then hands the same blueprint to each caller. It is const
// because it is shared: an object built on a template gets its own copy through clone_into.
std::shared_ptr<const ObjectBlueprint> AssetLibrary::template_blueprint(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    auto file = template_files_.find(name);
    if (file == template_files_.end())
        throw LoadError(fmt::format("template \"{}\": no file templates/{}.json", name, name));
    // The two paths are put in order so that the message is the same whichever file the folder
    // walk met first.
    if (auto twins = template_twins_.find(name); twins != template_twins_.end()) {
        auto [a, b] = twins->second;
        if (b < a) std::swap(a, b);
        throw LoadError(fmt::format("template \"{}\": two files have its name, {} and {}", name, a.string(),
                                    b.string()));
    }
    // loading_ holds the templates being parsed at this moment, outermost to innermost. If A uses
    // B and B uses A, the second request for A finds it here and throws, where it would otherwise
    // recurse without end.
    if (loading_.count(name))
        throw LoadError(fmt::format("template \"{}\" refers to itself through its templates", name));
    loading_.insert(name);
    try {
        auto shared = parse_template(read_data_json(file->second), file->second.string());
        // Stored only once parsing and linking have succeeded, so a template that failed is read
        // anew at the next request.
        templates_[name] = shared;
        loading_.erase(name);
        return shared;
    } catch (...) {
        // The name must be taken out on failure too, or the next request for this template would
        // be mistaken for a loop.
        loading_.erase(name);
        throw;
    }
}

// The null parent and null file root mark the object as the root of its own file. Linking waits
// until the whole tree is built, so that paths can lead forwards as well as back.
std::shared_ptr<const ObjectBlueprint> AssetLibrary::parse_template(const DataJson& doc, const std::string& source) {
    DataParser parser(*this, source);
    auto blueprint = parser.object(doc, nullptr, nullptr, 1);
    parser.link(*blueprint);
    return blueprint;
}

// The listed objects hang under a nameless root made here. It is not counted as an object or a
// level: each listed object starts at depth 1. One parser serves them all, so the bound on objects
// covers the whole scene.
std::shared_ptr<const SceneBlueprint> AssetLibrary::parse_scene(const DataJson& doc, const std::string& name,
                                                                const std::string& source) {
    DataParser parser(*this, source);
    auto scene = std::make_shared<SceneBlueprint>();
    scene->name = name;
    scene->source = source;
    scene->root = std::make_unique<ObjectBlueprint>();
    scene->root->source = source;
    const DataJson* objects = doc.IsObject() ? member(doc, "objects") : nullptr;
    if (!objects || !objects->IsArray()) throw LoadError(fmt::format("{}: a scene needs an \"objects\" list", source));
    // Going through members also refuses a repeated key. A "name" in the file is only checked for
    // its type; the scene is called by the `name` passed in.
    for (const auto* m : parser.members(doc, nullptr)) {
        const std::string_view key = text_of(m->name);
        if (key != "objects" && key != "name") throw LoadError(fmt::format("{}: unknown key \"{}\"", source, key));
        if (key == "name" && !m->value.IsString())
            throw LoadError(fmt::format("{}: \"name\" needs a text, not {}", source, json_excerpt(m->value)));
    }
    for (const auto& oj : objects->GetArray())
        scene->root->children.push_back(parser.object(oj, scene->root.get(), scene->root.get(), 1));
    // Only now are all the listed objects in place, so one of them may refer to another that comes
    // later in the list.
    parser.link(*scene->root);
    return scene;
}

std::shared_ptr<const SceneBlueprint> AssetLibrary::parse_scene(const nlohmann::json& doc, const std::string& name,
                                                                const std::string& source) {
    // Converting first puts a generated scene through the same checks as one read from a file. The
    // converted document lives until the call returns, which is long enough, as the blueprint
    // keeps its own copies of the texts.
    return parse_scene(data_json_of(doc), name, source);
}

std::shared_ptr<const SceneBlueprint> AssetLibrary::scene(const std::string& name) {
    // A cached scene is returned without touching generated_order_, so that list follows the order
    // in which scenes were made, not when they were last used.
    if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
    const auto file = root_ / "scenes" / (name + ".json");
    std::error_code ec;
    std::shared_ptr<const SceneBlueprint> blueprint;
    // A file is preferred to a generator of the same name. If it exists but is malformed the error
    // goes to the caller, and no generator is tried.
    if (std::filesystem::exists(file, ec)) {
        blueprint = parse_scene(read_data_json(file), name, file.string());
    } else {
        // Generators are asked in order, and the first to give a document decides.
        for (const auto& g : generators_)
            if (auto doc = g.make(name)) {
                blueprint = parse_scene(*doc, name, "generated scene " + name);
                break;
            }
        // A level's blueprint is about half a megabyte: only the most recent
        // generated scenes stay cached, not all fifty levels.
        if (blueprint) {
            // The name is noted only after parsing has succeeded. Once the list is one over the
            // limit, the oldest scene leaves the cache. That drops just the cache's share: a
            // caller still holding the blueprint keeps it alive.
            generated_order_.push_back(name);
            if (generated_order_.size() > kKeptGeneratedScenes) {
                scenes_.erase(generated_order_.front());
                generated_order_.pop_front();
            }
        }
    }
    if (!blueprint) throw LoadError(fmt::format("scene \"{}\": no file scenes/{}.json", name, name));
    scenes_[name] = blueprint;
    return blueprint;
}

// Reads the file anew at each call and leaves the cache alone, so changes on disk are seen. The
// scene is named after the file without its extension.
std::shared_ptr<const SceneBlueprint> AssetLibrary::scene_file(const std::filesystem::path& file) {
    return parse_scene(read_data_json(file), file.stem().string(), file.string());
}

// Gives tables as nlohmann_json values, parsed under the bounded reader's limits. Nothing is
// cached, so each call reads the file again.
nlohmann::json AssetLibrary::data(const std::string& relative_path) const {
    return read_json_file(root_ / relative_path, [](std::string_view text) { return parse_json_bounded(text); });
}

}  // namespace korvalin
