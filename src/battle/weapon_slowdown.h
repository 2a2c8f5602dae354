#pragma once
// What freeze and current objects do to a weapon that they touch, the same on
// both towers: a freeze contact holds the weapon's shots until a freeze
// contact ends (one flag, no count); each current contact makes it shoot four
// times slower, and the end of the last one restores the interval that was in
// force before the first began. The state stays in the weapon component's own
// fields; this is a view on them for the length of one contact callback.
#include "battle/tags.h"
#include "platform/core/game_object.h"

namespace korvalin {

class WeaponSlowdown {
public:
    static constexpr float kCurrentFactor = 4;

    WeaponSlowdown(bool& shootbool, float& shoottime, float& shoottime2, int& blitz)
        : shootbool_(shootbool), shoottime_(shoottime), shoottime2_(shoottime2), blitz_(blitz) {}

    void contact_begins(const GameObject& other) {
        if (other.compare_tag(tags::Freeze)) shootbool_ = false;
        if (other.compare_tag(tags::Current)) {
            if (blitz_ == 0) shoottime2_ = shoottime_;
            shoottime_ *= kCurrentFactor;
            blitz_ += 1;
        }
    }

    void contact_ends(const GameObject& other) {
        if (other.compare_tag(tags::Freeze)) shootbool_ = true;
        if (other.compare_tag(tags::Current)) {
            blitz_ -= 1;
            if (blitz_ == 0) {
                shoottime_ = shoottime2_;
                shoottime2_ = 0;
            }
        }
    }

private:
    bool& shootbool_;
    float& shoottime_;
    float& shoottime2_;
    int& blitz_;
};

}  // namespace korvalin
