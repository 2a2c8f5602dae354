// Parsing and checking of scene and template data (see docs/scene-format.md).
#include <fmt/format.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "platform/core/assets.h"
#include "platform/core/data_file.h"
#include "platform/core/json_limits.h"
#include "platform/core/reflection.h"

namespace korvalin {

using nlohmann::json;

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

std::unique_ptr<ObjectBlueprint> ObjectBlueprint::clone() const {
    auto copy = std::make_unique<ObjectBlueprint>();
    std::unordered_map<const ObjectBlueprint*, const ObjectBlueprint*> map;
    clone_into(*this, *copy, map);
    remap(*copy, map);
    return copy;
}

namespace {
// "#rrggbb[aa]", [r, g, b] or [r, g, b, a] (0-255).
std::optional<Color> written_color(const json& v) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
        const auto digit = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        std::uint8_t c[4] = {0, 0, 0, 255};
        for (std::size_t i = 1; i < s.size(); i += 2) {
            const int hi = digit(s[i]), lo = digit(s[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return std::nullopt;
    std::uint8_t c[4] = {255, 255, 255, 255};
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number_integer() || v[i].get<std::int64_t>() < 0 || v[i].get<std::int64_t>() > 255)
            return std::nullopt;
        c[i] = static_cast<std::uint8_t>(v[i].get<int>());
    }
    return Color{c[0], c[1], c[2], c[3]};
}
}  // namespace

// Turns JSON into checked object descriptions. One parser per file being read.
class DataParser {
public:
    DataParser(AssetLibrary& lib, std::string source) : lib_(lib), source_(std::move(source)) {}

    // Names and values in the message are the data's own: each part is cut
    // to a bounded excerpt.
    [[noreturn]] void fail(const ObjectBlueprint* node, const std::string& why) const {
        throw LoadError(fmt::format("{}: {}: {}", source_,
                                    quote_excerpt(node ? node->path() : std::string("(file)"), 300),
                                    quote_excerpt(why, 1200)));
    }

    // Counts `count` more objects built from this file; refuses past the bound.
    void build(std::size_t count, const ObjectBlueprint* node, const std::string& how) {
        objects_ += count;
        if (objects_ > kMaxObjects)
            fail(node, fmt::format("the file builds more than {} objects ({} so far{})", kMaxObjects, objects_, how));
    }

    // `depth` is the level of this object in its file's tree (a root is 1).
    std::unique_ptr<ObjectBlueprint> object(const json& j, const ObjectBlueprint* parent,
                                            const ObjectBlueprint* file_root, int depth) {
        auto node = std::make_unique<ObjectBlueprint>();
        node->parent = parent;
        node->source = source_;
        if (!j.is_object()) fail(parent, "an object must be a JSON object");
        build(1, parent, "");
        if (depth > kMaxDepth) fail(parent, fmt::format("objects nest deeper than {} levels", kMaxDepth));
        if (j.contains("name")) node->name = text(j["name"], node.get(), "name");
        if (j.contains("template")) {
            const std::string tname = text(j["template"], node.get(), "template");
            auto t = template_or_fail(tname, node.get());
            if (depth - 1 + height(*t) > kMaxDepth)
                fail(node.get(),
                     fmt::format("with template \"{}\" the objects nest deeper than {} levels", tname, kMaxDepth));
            build(count_objects(*t) - 1, node.get(), fmt::format(", with template \"{}\"", tname));
            const std::string keep_name = node->name;
            std::unordered_map<const ObjectBlueprint*, const ObjectBlueprint*> map;
            clone_into(*t, *node, map);
            remap(*node, map);
            node->parent = parent;
            if (j.contains("name")) node->name = keep_name;
        }
        if (node->name.empty()) fail(parent, "an object needs a name");
        if (!file_root) file_root = node.get();  // a template's own root
        for (const auto& [key, value] : j.items()) {
            if (key == "name" || key == "template" || key == "components" || key == "children") continue;
            if (key == "tag") node->tag = text(value, node.get(), key);
            else if (key == "active") node->active = boolean(value, node.get(), key);
            else if (key == "survive") node->survive = boolean(value, node.get(), key);
            else if (key == "position") node->transform.position = vec3(value, node.get(), key);
            else if (key == "rotation") node->transform.rotation = number(value, node.get(), key);
            else if (key == "scale") {
                node->transform.scale = vec3(value, node.get(), key);
                if (value.size() == 2) node->transform.scale.z = 1;
            } else fail(node.get(), fmt::format("unknown key \"{}\"", key));
        }
        if (j.contains("components")) {
            if (!j["components"].is_array()) fail(node.get(), "\"components\" must be a list");
            for (const auto& cj : j["components"]) component(cj, *node, file_root);
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) fail(node.get(), "\"children\" must be a list");
            for (const auto& chj : j["children"])
                node->children.push_back(object(chj, node.get(), file_root, depth + 1));
        }
        return node;
    }

    void component(const json& j, ObjectBlueprint& node, const ObjectBlueprint* file_root) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            fail(&node, "a component needs a \"type\"");
        const std::string type_name = j["type"].get<std::string>();
        const TypeInfo* type = lib_.types_.find(type_name);
        if (!type) fail(&node, fmt::format("unknown component \"{}\"", type_name));
        // Data on a template copy adds to or overrides the component of that type.
        ComponentBlueprint* blueprint = nullptr;
        for (auto& c : node.components)
            if (c.type == type) blueprint = &c;
        if (!blueprint) {
            node.components.push_back(ComponentBlueprint{type, {}});
            blueprint = &node.components.back();
        }
        for (const auto& [key, value] : j.items()) {
            if (key == "type") continue;
            const FieldInfo* f = type->field(key);
            if (!f) fail(&node, fmt::format("component {} has no field \"{}\"", type_name, key));
            FieldAssign a = field(*f, value, node, type_name);
            a.base = file_root;
            std::erase_if(blueprint->fields, [f](const FieldAssign& old) { return old.field == f; });
            blueprint->fields.push_back(std::move(a));
        }
    }

    FieldAssign field(const FieldInfo& f, const json& v, const ObjectBlueprint& node, const std::string& type_name) {
        FieldAssign a;
        a.field = &f;
        const std::string what = fmt::format("{}.{}", type_name, f.name);
        auto wrong = [&](const char* expected) {
            fail(&node, fmt::format("{} needs {}, not {}", what, expected, json_excerpt(v)));
        };
        switch (f.kind) {
            case FieldKind::Bool:
                if (!v.is_boolean()) wrong("true or false");
                a.value = v.get<bool>();
                break;
            case FieldKind::Int:
                if (!is_int32(v)) wrong("a whole number from -2147483648 to 2147483647");
                a.value = v.get<int>();
                break;
            case FieldKind::Float:
                if (!is_float(v)) wrong("a number");
                a.value = v.get<float>();
                break;
            case FieldKind::Text:
                if (!v.is_string()) wrong("a text");
                a.value = v.get<std::string>();
                break;
            case FieldKind::Vec2: {
                const Vec3 p = vec3(v, &node, what);
                a.value = Vec2{p.x, p.y};
                break;
            }
            case FieldKind::Vec3: a.value = vec3(v, &node, what); break;
            case FieldKind::Color: a.value = color(v, &node, what); break;
            case FieldKind::Object:
            case FieldKind::ComponentRef:
                if (v.is_null()) a.paths.push_back("");
                else if (v.is_string()) a.paths.push_back(v.get<std::string>());
                else wrong("an object path or null");
                break;
            case FieldKind::ObjectList:
                if (!v.is_array()) wrong("a list of object paths");
                for (const auto& e : v) {
                    if (e.is_null()) a.paths.push_back("");
                    else if (e.is_string()) a.paths.push_back(e.get<std::string>());
                    else wrong("a list of object paths");
                }
                break;
            case FieldKind::Template:
                if (v.is_null()) {
                    a.value = TemplateRef{};
                    break;
                }
                if (!v.is_string()) wrong("a template name");
                a.value = TemplateRef{v.get<std::string>(), template_or_fail(v.get<std::string>(), &node)};
                break;
            case FieldKind::TemplateList: {
                if (!v.is_array()) wrong("a list of template names");
                std::vector<TemplateRef> list;
                for (const auto& e : v) {
                    if (e.is_null()) {
                        list.push_back({});
                        continue;
                    }
                    if (!e.is_string()) wrong("a list of template names");
                    list.push_back(TemplateRef{e.get<std::string>(), template_or_fail(e.get<std::string>(), &node)});
                }
                a.value = std::move(list);
                break;
            }
            case FieldKind::FloatList: {
                if (!v.is_array()) wrong("a list of numbers");
                std::vector<float> list;
                for (const auto& e : v) {
                    if (!is_float(e)) wrong("a list of numbers");
                    list.push_back(e.get<float>());
                }
                a.value = std::move(list);
                break;
            }
            case FieldKind::TextList: {
                if (!v.is_array()) wrong("a list of texts");
                std::vector<std::string> list;
                for (const auto& e : v) {
                    if (!e.is_string()) wrong("a list of texts");
                    list.push_back(e.get<std::string>());
                }
                a.value = std::move(list);
                break;
            }
            case FieldKind::Bindings:
                if (!v.is_array()) wrong("a list of calls {\"target\": path, \"call\": \"Component.Operation\"}");
                for (const auto& e : v) {
                    if (!e.is_object() || !e.contains("call") || !e["call"].is_string())
                        wrong("a list of calls {\"target\": path, \"call\": \"Component.Operation\"}");
                    for (const auto& [key, unused] : e.items())
                        if (key != "target" && key != "call" && key != "arg")
                            fail(&node,
                                 fmt::format("{}: a call has no key \"{}\" (only target, call and arg)", what, key));
                    if (e.contains("target") && !e["target"].is_string())
                        fail(&node, fmt::format("{}: the target of a call is an object path, not {}", what,
                                                json_excerpt(e["target"])));
                    const std::string call = e["call"].get<std::string>();
                    const auto dot = call.find('.');
                    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
                        fail(&node, fmt::format("{}: call \"{}\" is not Component.Operation", what, call));
                    Binding b;
                    b.component = call.substr(0, dot);
                    b.operation = call.substr(dot + 1);
                    if (e.contains("arg")) {
                        if (is_float(e["arg"])) b.argument = e["arg"].get<float>();
                        else if (e["arg"].is_string()) b.argument = e["arg"].get<std::string>();
                        else fail(&node, fmt::format("{}: argument must be a number or a text", what));
                    }
                    a.paths.push_back(e.contains("target") ? e["target"].get<std::string>() : ".");
                    a.bindings.push_back(std::move(b));
                }
                break;
        }
        if (a.paths.empty()) a.linked = true;
        return a;
    }

    // Resolves every unlinked reference of the tree rooted at `root`.
    void link(ObjectBlueprint& root) {
        for (auto& c : root.components) {
            for (auto& f : c.fields)
                if (!f.linked) link_field(root, c, f);
            if (c.type->validate)
                if (auto why = c.type->validate(c)) fail(&root, fmt::format("{}: {}", c.type->name, *why));
        }
        for (auto& child : root.children) link(*child);
    }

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

    static const ObjectBlueprint* resolve(const ObjectBlueprint* base, const std::string& path) {
        if (path == ".") return base;
        const ObjectBlueprint* at = base;
        std::size_t start = 0;
        while (start <= path.size()) {
            const auto slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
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
        f.targets.clear();
        for (std::size_t i = 0; i < f.paths.size(); ++i) {
            const std::string& p = f.paths[i];
            if (p.empty()) {
                f.targets.push_back(nullptr);
                continue;
            }
            const ObjectBlueprint* t = resolve(f.base, p);
            // A scene's nameless root holds its root objects; it is no object of its own.
            if (!t || (!t->parent && t->name.empty()))
                fail(&node, fmt::format("{}: reference \"{}\" resolves to nothing", what, p));
            if (f.field->kind == FieldKind::ComponentRef) {
                bool has = false;
                for (const auto& tc : t->components) has = has || tc.type->name == f.field->component_type;
                if (!has) fail(&node, fmt::format("{}: \"{}\" has no {} component", what, p, f.field->component_type));
            }
            if (f.field->kind == FieldKind::Bindings) {
                const Binding& b = f.bindings[i];
                const TypeInfo* bt = nullptr;
                for (const auto& tc : t->components)
                    if (tc.type->name == b.component) bt = tc.type;
                if (!bt) fail(&node, fmt::format("{}: \"{}\" has no {} component", what, p, b.component));
                const OperationInfo* op = bt->operation(b.operation);
                if (!op) fail(&node, fmt::format("{}: {} has no operation \"{}\"", what, b.component, b.operation));
                // A control may hand its own value to a call written without an argument.
                const OpKind supplied = c.type->bound_call_argument;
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

    std::string text(const json& v, const ObjectBlueprint* node, const std::string& key) const {
        if (!v.is_string()) fail(node, fmt::format("\"{}\" needs a text", key));
        return v.get<std::string>();
    }
    bool boolean(const json& v, const ObjectBlueprint* node, const std::string& key) const {
        if (!v.is_boolean()) fail(node, fmt::format("\"{}\" needs true or false", key));
        return v.get<bool>();
    }
    // A number that fits a float (every number the engine keeps is one).
    static bool is_float(const json& v) {
        if (!v.is_number()) return false;
        const double d = v.get<double>();
        return std::isfinite(d) && std::abs(d) <= static_cast<double>(FLT_MAX);
    }
    static bool is_int32(const json& v) {
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
        if (!v.is_number_integer()) return false;
        const std::int64_t i = v.get<std::int64_t>();
        return i >= INT_MIN && i <= INT_MAX;
    }
    float number(const json& v, const ObjectBlueprint* node, const std::string& key) const {
        if (!is_float(v)) fail(node, fmt::format("\"{}\" needs a number, not {}", key, json_excerpt(v)));
        return v.get<float>();
    }
    Vec3 vec3(const json& v, const ObjectBlueprint* node, const std::string& key) const {
        if (!v.is_array() || v.size() < 2 || v.size() > 3)
            fail(node, fmt::format("\"{}\" needs [x, y] or [x, y, z], not {}", key, json_excerpt(v)));
        for (const auto& e : v)
            if (!is_float(e)) fail(node, fmt::format("\"{}\" needs numbers, not {}", key, json_excerpt(v)));
        return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
    }
    // A colour written out, or the name of one in the palette.
    Color color(const json& v, const ObjectBlueprint* node, const std::string& key) const {
        if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] != '#') {
            const auto it = lib_.palette_.find(v.get<std::string>());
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
json read_json_file(const std::filesystem::path& file) {
    std::string text;
    try {
        text = read_data_file(file);
    } catch (const DataFileError& e) {
        throw LoadError(fmt::format("{}: cannot read the file: {}", file.string(), e.what()));
    }
    try {
        return parse_json_bounded(text);
    } catch (const JsonError& e) {
        throw LoadError(fmt::format("{}: not valid JSON: {}", file.string(), e.what()));
    }
}
}  // namespace

AssetLibrary::AssetLibrary(std::filesystem::path root, const TypeRegistry& types)
    : root_(std::move(root)), types_(types) {
    std::error_code ec;
    const auto tdir = root_ / "templates";
    if (std::filesystem::is_directory(tdir, ec))
        for (const auto& e : std::filesystem::recursive_directory_iterator(tdir, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") {
                const auto [at, fresh] = template_files_.emplace(e.path().stem().string(), e.path());
                // Which of two files of one name a folder walk meets first is chance: neither is used.
                if (!fresh) template_twins_[at->first] = {at->second, e.path()};
            }
    // The game's named colours: {"name": "#rrggbb[aa]" or [r, g, b(, a)], ...}.
    const auto palette = root_ / "palette.json";
    if (std::filesystem::exists(palette, ec)) {
        const json j = read_json_file(palette);
        if (!j.is_object()) throw LoadError(palette.string() + ": must map colour names to colours");
        for (const auto& [name, value] : j.items()) {
            const auto c = written_color(value);
            if (name.empty() || name[0] == '#' || !c)
                throw LoadError(fmt::format("{}: \"{}\": needs \"#rrggbb[aa]\" or [r, g, b] or [r, g, b, a] (0-255), "
                                            "not {}",
                                            palette.string(), quote_excerpt(name, 80), json_excerpt(value)));
            palette_[name] = *c;
        }
    }
    const auto index = root_ / "scenes" / "index.json";
    if (std::filesystem::exists(index, ec)) {
        const json j = read_json_file(index);
        if (!j.is_array()) throw LoadError(index.string() + ": must be a list of scene names");
        for (const auto& e : j) {
            if (!e.is_string()) throw LoadError(index.string() + ": must be a list of scene names");
            scene_order_.push_back(e.get<std::string>());
        }
    }
}

bool AssetLibrary::has_scene(const std::string& name) const {
    std::error_code ec;
    if (scenes_.count(name) || std::filesystem::exists(root_ / "scenes" / (name + ".json"), ec)) return true;
    for (const auto& g : generators_)
        if (g(name)) return true;
    return false;
}

bool AssetLibrary::has_template(const std::string& name) const {
    return templates_.count(name) > 0 || template_files_.count(name) > 0;
}

std::shared_ptr<const ObjectBlueprint> AssetLibrary::template_blueprint(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    auto file = template_files_.find(name);
    if (file == template_files_.end())
        throw LoadError(fmt::format("template \"{}\": no file templates/{}.json", name, name));
    if (auto twins = template_twins_.find(name); twins != template_twins_.end()) {
        auto [a, b] = twins->second;
        if (b < a) std::swap(a, b);
        throw LoadError(fmt::format("template \"{}\": two files have its name, {} and {}", name, a.string(),
                                    b.string()));
    }
    if (loading_.count(name))
        throw LoadError(fmt::format("template \"{}\" refers to itself through its templates", name));
    loading_.insert(name);
    try {
        auto shared = parse_template(read_json_file(file->second), file->second.string());
        templates_[name] = shared;
        loading_.erase(name);
        return shared;
    } catch (...) {
        loading_.erase(name);
        throw;
    }
}

std::shared_ptr<const ObjectBlueprint> AssetLibrary::parse_template(const json& doc, const std::string& source) {
    DataParser parser(*this, source);
    auto blueprint = parser.object(doc, nullptr, nullptr, 1);
    parser.link(*blueprint);
    return blueprint;
}

std::shared_ptr<const SceneBlueprint> AssetLibrary::parse_scene(const json& doc, const std::string& name,
                                                                const std::string& source) {
    DataParser parser(*this, source);
    auto scene = std::make_shared<SceneBlueprint>();
    scene->name = name;
    scene->source = source;
    scene->root = std::make_unique<ObjectBlueprint>();
    scene->root->source = source;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw LoadError(fmt::format("{}: a scene needs an \"objects\" list", source));
    for (const auto& [key, value] : doc.items()) {
        if (key != "objects" && key != "name") throw LoadError(fmt::format("{}: unknown key \"{}\"", source, key));
        if (key == "name" && !value.is_string())
            throw LoadError(fmt::format("{}: \"name\" needs a text, not {}", source, json_excerpt(value)));
    }
    for (const auto& oj : doc["objects"])
        scene->root->children.push_back(parser.object(oj, scene->root.get(), scene->root.get(), 1));
    parser.link(*scene->root);
    return scene;
}

std::shared_ptr<const SceneBlueprint> AssetLibrary::scene(const std::string& name) {
    if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
    const auto file = root_ / "scenes" / (name + ".json");
    std::error_code ec;
    std::shared_ptr<const SceneBlueprint> blueprint;
    if (std::filesystem::exists(file, ec)) {
        blueprint = parse_scene(read_json_file(file), name, file.string());
    } else {
        for (const auto& g : generators_)
            if (auto doc = g(name)) {
                blueprint = parse_scene(*doc, name, "generated scene " + name);
                break;
            }
        // A level's blueprint is about half a megabyte: only the most recent
        // generated scenes stay cached, not all fifty levels.
        if (blueprint) {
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

std::shared_ptr<const SceneBlueprint> AssetLibrary::scene_file(const std::filesystem::path& file) {
    return parse_scene(read_json_file(file), file.stem().string(), file.string());
}

json AssetLibrary::data(const std::string& relative_path) const { return read_json_file(root_ / relative_path); }

}  // namespace korvalin
