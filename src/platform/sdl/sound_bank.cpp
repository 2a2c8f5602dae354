/*
 * Turns a sound's name into samples by reading its JSON recipe, parsing it and rendering it. Read
 * and syntax errors are rethrown as RecipeError, so one handler covers every stage. A name then
 * sits in either the clips or the failures, and later requests for it skip the disk.
 */
#include "platform/sdl/sound_bank.h"

#include <fmt/format.h>

#include "platform/core/data_file.h"
#include "platform/media/synth.h"

namespace korvalin {

SoundBank::SoundBank(std::filesystem::path folder, int sample_rate, Log& log)
    : folder_(std::move(folder)), rate_(sample_rate), log_(log) {}

std::shared_ptr<const SoundClip> SoundBank::clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    // An empty name gives null without a warning; a failed one is not retried, even if its file
    // has since changed.
    if (name.empty() || failed_.count(name)) return nullptr;
    const auto file = folder_ / (name + ".json");
    try {
        std::string text;
        try {
            text = read_data_file(file);
        } catch (const DataFileError& e) {
            throw RecipeError(fmt::format("sound \"{}\": cannot read {}: {}", name, file.string(), e.what()));
        }
        nlohmann::json doc;
        try {
            doc = nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& e) {
            throw RecipeError(fmt::format("sound \"{}\": not valid JSON: {}", name, e.what()));
        }
        auto clip = std::make_shared<SoundClip>();
        clip->rate = rate_;
        clip->samples = render_sound(parse_sound_recipe(doc, name), rate_);
        clips_.emplace(name, clip);
        return clip;
    } catch (const RecipeError& e) {
        failed_.insert(name);
        log_.warning(e.what());
        return nullptr;
    }
}

std::vector<std::string> SoundBank::names() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields an empty list instead of
    // throwing. Entries come in no set order; "door.json" gives "door", the form clip() takes.
    for (const auto& e : std::filesystem::directory_iterator(folder_, ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    return out;
}

}  // namespace korvalin
