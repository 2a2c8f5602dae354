#pragma once
// The music manager: the one object that lives through every scene change.
// Menu scenes play the menu music; a level that has started asks for battle
// music, which begins a second later; the first frame back in a menu scene
// pauses the battle music and resumes the menu music.
#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class PersistentMusic : public Component {
public:
    static constexpr std::string_view kTypeName = "PersistentMusic";
    static constexpr double kBattleMusicDelay = 1.0;

    Ref<AudioSource> Audio;   // menu music, on the manager's own object
    Ref<AudioSource> Audio2;  // battle music, on the object tagged "Audio2"
    int Ja = 0;               // 1: battle music was asked for; restore the menu music in a menu scene
    bool Tutorial = false;    // the tutorial was finished: levels get battle music

    void Awake() override;
    void Update() override;

    void Play();    // a level started
    void Play2();   // the tutorial was finished
    void Musik2();  // the same as Play2
    void Musik();   // back to the menu music (the settings' tutorial pages were closed)

private:
    bool duplicate_ = false;
    bool paused_in_battle_ = false;  // a battle scene before the tutorial paused the menu music
    Routine BattleMusic();
    void start_battle_music();
};

}  // namespace korvalin
