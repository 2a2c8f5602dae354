/*
 * Runs a comet shower as two routines started in Awake: Drop creates comets at randomly drawn
 * places, and End waits out the shower and destroys the spawner. The validator refuses unusable
 * blueprints at load.
 */
#include "battle/spawn_komet.h"

#include <fmt/format.h>

#include "platform/core/blueprint.h"
#include "platform/core/engine.h"
#include "progress/item_upgrades.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void SpawnKomet::Awake() {
    start_routine(Drop());
    if (!Gegner) {
        // The player's shower: the duration upgrade's fill, or without it the
        // template value, sets the shower time.
        float fill = Zeit;
        if (engine().has_store()) fill = upgrade_level(store(), log(), keys::ItemUpgrade("9b"), fill);
        // With the default 0.1 as fill, Zeit becomes 5.5 s and the spawner goes 10.5 s after its
        // creation. End waits on Zeit, so it must start after this line.
        Zeit = fill * 5 + 5;
    }
    start_routine(End());
}

Routine SpawnKomet::Drop() {
    while (Ja) {
        co_await wait(kDropPeriod);
        const int a = random().range(0, kSpawnpoints);
        const std::size_t at = static_cast<std::size_t>(a);
        // An empty place skips this drop; the next draw follows a period later.
        if (at < Spawnpoint.size() && Spawnpoint[at]) Komet = instantiate(KometObj, Spawnpoint[at]->position(), 0);
    }
}

Routine SpawnKomet::End() {
    co_await wait(Zeit);
    co_await wait(kTail);
    destroy(object());  // the drop routine ends with the spawner
}

std::optional<std::string> SpawnKomet::validate(const ComponentBlueprint& blueprint) {
    bool has_comet = false;
    std::size_t places = 0;
    for (const auto& f : blueprint.fields) {
        if (f.field->name == "KometObj") {
            const auto* t = std::get_if<TemplateRef>(&f.value);
            has_comet = t && *t;
        }
        // Empty entries do not count, so five slots with one unset give 4 and are refused.
        if (f.field->name == "Spawnpoint")
            for (const auto* target : f.targets) places += target != nullptr;
    }
    if (!has_comet) return "a comet shower needs a comet template (KometObj)";
    if (places != kSpawnpoints)
        return fmt::format("a comet shower needs {} drop places (Spawnpoint), not {}", kSpawnpoints, places);
    return std::nullopt;
}

}  // namespace korvalin
