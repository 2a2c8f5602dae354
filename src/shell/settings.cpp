/*
 * Keeps three things in step for the master and the music volume: the stored value, the sound
 * being played and the controls on screen. Start loads and applies them; after that a slider move
 * arrives in Volume or VolumeMusic and a button press in Mute_ or MuteMusic_. Slider and button
 * share the mute state and the remembered volume, which the slider records and the button reads
 * back.
 */
#include "shell/settings.h"

#include <optional>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/audio_helpers.h"
#include "shell/stored_volume.h"

namespace korvalin {

namespace {
constexpr int kSoundOn = 0;
constexpr int kMuted = 1;

void show_slider(const Ref<Slider>& slider, float value) {
    // Shown only: moving it here must not run the slider's own handler again.
    if (slider) slider->SetWithoutNotify(value);
}

// A mute button press: from muted to on restores `restore`, from on to muted
// gives 0. Any other stored state is left as it is (nothing returned).
std::optional<float> toggled_volume(int& state, const std::vector<ObjectRef>& icons, float restore) {
    if (state != kSoundOn && state != kMuted) return std::nullopt;
    // The state flips before the return tests it: pressed at 1 it becomes 0, and the result is
    // `restore`.
    state = state == kMuted ? kSoundOn : kMuted;
    show_icon(icons, state);
    return state == kSoundOn ? restore : 0.0f;
}
}  // namespace

void Settings::Start() {
    const MusicSources sources = find_music_sources(world());
    Musik = sources.menu;
    Musik2 = sources.battle;

    read_volume(store(), log(), keys::Volume, vol);
    read_into(store(), keys::Mute, Mute);
    read_volume(store(), log(), keys::SliderVol, slidevol);
    read_volume(store(), log(), keys::MusicVol, MusicVol);
    read_into(store(), keys::MuteMusic, MuteMusik);
    read_volume(store(), log(), keys::slideMusic, slideMusic);

    show_slider(slide, vol);
    show_slider(slide2, MusicVol);
    set_master(vol);
    set_volume_if_set(Musik, MusicVol);  // the battle music follows at the next music change
    // A stored state other than 0 or 1 must not reach show_icon, which would match neither index
    // and hide both icons.
    if (Mute == kSoundOn || Mute == kMuted) show_icon(MuteObj, Mute);
    if (MuteMusik == kSoundOn || MuteMusik == kMuted) show_icon(MuteMusic, MuteMusik);
}

void Settings::Volume(float v) {
    store().WriteFloat(keys::Volume, v);
    set_master(v);
    // A drag through 0.6, 0.05 and 0 leaves slidevol at 0.6, so a later unmute returns to 0.6 and
    // not to near silence.
    if (worth_restoring(v)) {
        slidevol = v;
        store().WriteFloat(keys::SliderVol, v);
    }
    // Only exactly 0 counts as muted; 0.05 still shows the sound-on icon.
    Mute = v != 0 ? kSoundOn : kMuted;
    show_icon(MuteObj, Mute);
    store().WriteInt(keys::Mute, Mute);
}

void Settings::Mute_() {
    const std::optional<float> next = toggled_volume(Mute, MuteObj, slidevol);
    if (!next) return;
    store().WriteInt(keys::Mute, Mute);
    // With slidevol at 0.8, a press while sound is on stores volume 0 and state 1; the next press
    // stores 0.8 and 0.
    vol = *next;
    store().WriteFloat(keys::Volume, vol);
    set_master(vol);
    show_slider(slide, vol);
}

void Settings::VolumeMusic(float v) {
    store().WriteFloat(keys::MusicVol, v);
    set_music(v);
    if (worth_restoring(v)) {
        slideMusic = v;
        store().WriteFloat(keys::slideMusic, v);
    }
    MuteMusik = v != 0 ? kSoundOn : kMuted;
    show_icon(MuteMusic, MuteMusik);
    store().WriteInt(keys::MuteMusic, MuteMusik);
    if (MuteMusik == kMuted) play_if_set(MuteMusicSound);
}

void Settings::MuteMusic_() {
    const std::optional<float> next = toggled_volume(MuteMusik, MuteMusic, slideMusic);
    if (!next) return;
    store().WriteInt(keys::MuteMusic, MuteMusik);
    MusicVol = *next;
    store().WriteFloat(keys::MusicVol, MusicVol);
    set_music(MusicVol);
    show_slider(slide2, MusicVol);
    play_if_set(MuteMusicSound);
}

void Settings::set_master(float v) { engine().services().app.set_master_volume(v); }

void Settings::set_music(float v) {
    set_volume_if_set(Musik, v);
    set_volume_if_set(Musik2, v);
}

}  // namespace korvalin
