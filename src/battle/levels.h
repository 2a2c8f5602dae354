#pragma once
// One button of the level map: open up to one past the highest level won,
// with the level's best stars; a locked button is greyed, shows its lock
// beside a light number and ignores taps.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class Levels : public Component {
public:
    static constexpr std::string_view kTypeName = "Levels";
    static constexpr Color kLockedTint{94, 91, 91, 168};
    // The number stays light on the darkened button so it reads.
    static constexpr Color kLockedNumber{240, 232, 216, 255};

    int LevelID = 1;               // this button's level
    std::vector<ObjectRef> Stars;  // three star pictures
    int StarsInt = 0;              // the level's best stars
    int Level = 0;                 // the highest level won
    Ref<AudioSource> Audio;        // the button's sound

    void Start() override;
    void LoadLevel();

    bool locked() const {
        return std::int64_t{Level} + 1 < LevelID;
    }  // 64 bits: a tampered save may hold the largest int
};

}  // namespace korvalin
