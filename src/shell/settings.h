#pragma once
// The settings screen's sound controls: a slider and a mute button for the
// master volume of all sound, and a pair for the music. Every change is
// stored at once; muting keeps the last volume above 0.1 so that unmuting
// brings it back.
#include <vector>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"

namespace korvalin {

class Settings : public Component {
public:
    static constexpr std::string_view kTypeName = "Settings";

    Ref<Slider> slide;   // master volume
    Ref<Slider> slide2;  // music volume
    float vol = 1;       // master volume as loaded or last set by the mute button
    float MusicVol = 0.5f;
    int Mute = 0;        // 1: all sound muted
    int MuteMusik = 0;   // 1: music muted
    float slidevol = 1;  // master volume that unmuting restores
    float slideMusic = 0.5f;
    std::vector<ObjectRef> MuteObj;    // [0] shown while sound is on, [1] while muted
    std::vector<ObjectRef> MuteMusic;  // the same pair for the music
    Ref<AudioSource> Musik;            // menu music (tag "Audio"), found at start
    Ref<AudioSource> Musik2;           // battle music (tag "Audio2"), found at start
    Ref<AudioSource> MuteMusicSound;   // short sound when the music is muted or unmuted

    void Start() override;

    void Volume(float v);       // the master slider moved
    void Mute_();               // the master mute button
    void VolumeMusic(float v);  // the music slider moved
    void MuteMusic_();          // the music mute button

private:
    void set_master(float v);
    void set_music(float v);
};

}  // namespace korvalin
