#pragma once
// Reading the stored sound settings, and the steps the settings components
// share. A volume in the save file should be a number from 0 to 1; one that
// is not (a hand-edited or damaged save) is corrected where it is read.
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class SaveStore;
class Log;

// A slider value counts as a volume worth restoring when it is above 0.1.
// The stored single-precision value is compared as it widens to double, so
// 0.1f (0.100000001...) is above the line and the float just below it is not.
inline bool worth_restoring(float volume) { return static_cast<double>(volume) > 0.1; }

// Read with fallback for a volume key. A value outside 0..1 is clamped; one
// that is not a number (NaN, or a key stored with another type) keeps
// `field`'s value. Either way the corrected value is written back and one
// warning names the key, so the next reader finds a sound value.
void read_volume(SaveStore& store, Log& log, std::string_view key, float& field);

// The music sources of the music manager, found by their tags ("Audio" the
// menu music, "Audio2" the battle music).
struct MusicSources {
    Ref<AudioSource> menu;
    Ref<AudioSource> battle;
};
MusicSources find_music_sources(const World& world);

// Sets the volume of each source that is there.
void set_volume_if_set(const Ref<AudioSource>& source, float volume);

// Shows `objects[shown]` and hides the other of an on/off icon pair.
void show_icon(const std::vector<ObjectRef>& objects, int shown);

}  // namespace korvalin
