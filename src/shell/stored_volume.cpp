/*
 * Holds the steps the settings components have in common, from loading a volume to swapping an
 * icon pair. Missing keys and unset references are passed over silently, while a bad stored volume
 * is repaired and logged.
 */
#include "shell/stored_volume.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "battle/tags.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/save_store.h"

namespace korvalin {

void read_volume(SaveStore& store, Log& log, std::string_view key, float& field) {
    if (!store.Exists(key)) return;
    const bool is_float = store.TypeOf(key) == StoredType::Float;
    // NAN stands in for a key of another type, so it shares the repair path with a stored NaN,
    // which fails both range comparisons.
    const float stored = is_float ? store.ReadFloat(key) : NAN;
    if (is_float && stored >= 0 && stored <= 1) {
        field = stored;
        return;
    }
    // A stored 1.7 becomes 1 and -0.2 becomes 0. Clamping cannot turn NaN into a number, so that
    // case falls back to the field.
    const float corrected = std::isnan(stored) ? std::clamp(field, 0.0f, 1.0f) : std::clamp(stored, 0.0f, 1.0f);
    std::ostringstream message;
    message << "the saved volume \"" << key << "\" was not a volume from 0 to 1; using " << corrected;
    log.warning(message.str());
    field = corrected;
    store.WriteFloat(key, corrected);
}

MusicSources find_music_sources(const World& world) {
    MusicSources found;
    if (GameObject* o = world.find_with_tag(tags::Audio))
        found.menu = Ref<AudioSource>(o->ref(), o->get<AudioSource>());
    if (GameObject* o = world.find_with_tag(tags::Audio2))
        found.battle = Ref<AudioSource>(o->ref(), o->get<AudioSource>());
    return found;
}

void set_volume_if_set(const Ref<AudioSource>& source, float volume) {
    if (source) source->volume = volume;
}

void show_icon(const std::vector<ObjectRef>& objects, int shown) {
    for (std::size_t i = 0; i < objects.size() && i < 2; ++i)
        if (GameObject* o = objects[i].get()) o->set_active(static_cast<int>(i) == shown);
}

}  // namespace korvalin
