// libFuzzer target: any bytes as a scene file, and as a template used by a
// scene. The first byte chooses which. Whatever loads is built and runs a few
// frames; a refusal must be a LoadError, never a crash or another exception.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/core/assets.h"
#include "platform/core/data_json.h"
#include "platform/core/json_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalin;
    if (size == 0) return 0;
    const bool as_template = (data[0] & 1) != 0;
    const auto game = fuzz::quiet_game();
    Engine& engine = game->engine();
    try {
        const rapidjson::Document doc = parse_data_json(fuzz::text_of(data + 1, size - 1));
        if (as_template) {
            const auto blueprint = engine.assets().parse_template(doc, "templates/fuzz.json");
            engine.instantiate(*blueprint, {0, 0, 0}, 0);
        } else {
            const auto scene = engine.assets().parse_scene(doc, "Fuzz", "scenes/Fuzz.json");
            engine.scenes().load_now(*scene);
        }
    } catch (const LoadError&) {
        return 0;
    } catch (const JsonError&) {
        return 0;
    }
    for (int frame = 0; frame < 3; ++frame) engine.frame(1.0f / 60.0f);
    return 0;
}
