// libFuzzer target: any bytes as each settings file the game reads. The
// first byte chooses: the maker's page links (settings/links.json, read as
// the links panel does) or a sound recipe (sounds/*.json, read and, when
// short, rendered). Refusals are warnings or RecipeErrors.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz_support.h"
#include "platform/core/json_limits.h"
#include "platform/media/synth.h"
#include "shell/maker_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalin;
    if (size == 0) return 0;
    const std::string_view text = fuzz::text_of(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        // A data folder holding only this links file.
        static const std::filesystem::path root = fuzz::scratch() / "assets";
        static const auto game = [] {
            std::filesystem::create_directories(root / "settings");
            std::filesystem::create_directories(root / "scenes");
            return fuzz::quiet_game(root);
        }();
        std::ofstream(root / "settings" / "links.json", std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        for (const char* page : {"privacy_policy", "instagram", ""}) open_maker_page(game->engine(), page);
        return 0;
    }
    try {
        const SoundRecipe recipe = parse_sound_recipe(parse_json_bounded(text), "fuzz");
        if (recipe.length <= 2.0) (void)render_sound(recipe, 8000);
    } catch (const RecipeError&) {
    } catch (const JsonError&) {
    }
    return 0;
}
