#pragma once
// The level map's arrows and swipe: each arrow press moves the map by one
// page, a swipe moves it with the finger; either way it is kept between the
// heights that show its first and its last levels. (The map opens where
// ViewLevel puts it.)
#include "platform/core/component.h"

namespace korvalin {

class LevelMapScroll : public Component {
public:
    static constexpr std::string_view kTypeName = "LevelMapScroll";

    float FirstLevels = 0;  // the map's height with its first levels in view (its highest)
    float LastLevels = 0;   // the map's height with its last levels in view (its lowest)
    float Step = 300;       // one page

    void Up();            // towards the later levels: the map moves down
    void Down();          // towards the first levels: the map moves up
    void Drag(float dy);  // swiped: the map follows the finger, within the same bounds

private:
    void move_by(float dy);
};

}  // namespace korvalin
