// libFuzzer target: any bytes as the level table, with the game's own level
// template. The first byte picks the level (1 to 64); a level the table makes
// is checked like any scene. Refusals are LoadErrors.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/core/assets.h"
#include "platform/core/json_limits.h"
#include "shell/level_scenes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalin;
    if (size == 0) return 0;
    static const auto game = fuzz::quiet_game();
    static const nlohmann::json level_template = game->engine().assets().data(kLevelTemplateFile);
    const int level = 1 + data[0] % 64;
    try {
        const nlohmann::json table = parse_json_bounded(fuzz::text_of(data + 1, size - 1));
        const auto scene = build_level_scene(level_template, table, level);
        if (scene) (void)game->engine().assets().parse_scene(*scene, "Level", "generated level");
    } catch (const LoadError&) {
    } catch (const JsonError&) {
    }
    return 0;
}
