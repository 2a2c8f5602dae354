#pragma once
// The level map's arrows: each press moves the map by one page, kept between
// the heights that show its first and its last levels. (The map opens where
// ViewLevel puts it.)
#include "platform/core/component.h"

namespace korvalin {

class LevelMapScroll : public Component {
public:
    static constexpr std::string_view kTypeName = "LevelMapScroll";

    float FirstLevels = 0;  // the map's height with its first levels in view (its highest)
    float LastLevels = 0;   // the map's height with its last levels in view (its lowest)
    float Step = 300;       // one page

    void Up();    // towards the later levels: the map moves down
    void Down();  // towards the first levels: the map moves up

private:
    void move_by(float dy);
};

}  // namespace korvalin
