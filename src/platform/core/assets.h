#pragma once
// Finds and loads scene and template data by name, checking it fully.
//   assets/scenes/NAME.json       one scene each; assets/scenes/index.json lists them in build order
//   assets/templates/**/NAME.json one template (prefab) each
//   assets/palette.json           the named colours a colour field may give by name
// The game may add scene generators (the levels are made from one level
// template and a table of level data).
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/blueprint.h"

namespace korvalin {

class TypeRegistry;

class AssetLibrary {
public:
    AssetLibrary(std::filesystem::path root, const TypeRegistry& types);

    const std::filesystem::path& root() const { return root_; }

    std::shared_ptr<const SceneBlueprint> scene(const std::string& name);
    std::shared_ptr<const ObjectBlueprint> template_blueprint(const std::string& name);
    bool has_template(const std::string& name) const;
    // A scene from any JSON file (fixtures).
    std::shared_ptr<const SceneBlueprint> scene_file(const std::filesystem::path& file);
    // A data file below the asset root, parsed (for tables the game reads).
    nlohmann::json data(const std::string& relative_path) const;

    // Scene names in build order; loading by index uses it.
    const std::vector<std::string>& scene_order() const { return scene_order_; }
    bool has_scene(const std::string& name) const;

    // A maker of scenes by name: `has` tells whether it makes a scene of
    // that name (cheaply: a start asks before it loads), `make` makes it.
    struct Generator {
        std::function<bool(const std::string& scene_name)> has;
        std::function<std::optional<nlohmann::json>(const std::string& scene_name)> make;
    };
    void add_scene_generator(Generator generator) { generators_.push_back(std::move(generator)); }

    // Parses a template description (already read, see data_json.h); `source` names it in messages.
    std::shared_ptr<const ObjectBlueprint> parse_template(const rapidjson::Value& doc, const std::string& source);

    // Parses a scene description (already read) with the given name for messages.
    std::shared_ptr<const SceneBlueprint> parse_scene(const rapidjson::Value& doc, const std::string& name,
                                                      const std::string& source);
    // The same, for a scene the game or a test built as nlohmann_json.
    std::shared_ptr<const SceneBlueprint> parse_scene(const nlohmann::json& doc, const std::string& name,
                                                      const std::string& source);

private:
    std::filesystem::path root_;
    const TypeRegistry& types_;
    std::map<std::string, std::filesystem::path> template_files_;
    std::map<std::string, std::pair<std::filesystem::path, std::filesystem::path>> template_twins_;  // names given
                                                                                                     // twice
    std::vector<std::string> scene_order_;
    std::map<std::string, std::shared_ptr<const SceneBlueprint>> scenes_;
    static constexpr std::size_t kKeptGeneratedScenes = 8;
    std::deque<std::string> generated_order_;  // generated scenes in scenes_, oldest first
    std::map<std::string, std::shared_ptr<const ObjectBlueprint>> templates_;
    std::set<std::string> loading_;  // templates being loaded, to refuse cycles
    std::vector<Generator> generators_;
    std::map<std::string, Color> palette_;

    friend class DataParser;
};

}  // namespace korvalin
