#pragma once
// What an object looks like: a filled and outlined rectangle, circle or
// polygon in the object's local space. All of the game's look is data made
// of these. In a screen-space canvas the units are pixels of a 1280 x 720 view.
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class Shape : public Component {
public:
    static constexpr std::string_view kTypeName = "Shape";

    std::string kind = "rect";  // "rect", "circle", "polygon"
    Vec2 size{1, 1};
    float radius = 0.5f;
    std::vector<float> points;  // polygon: x0, y0, x1, y1, ...
    Vec2 offset;
    Color fill{255, 255, 255, 255};
    Color outline{0, 0, 0, 0};
    float outline_width = 0;
    float corner = 0;  // rounded corners of rects
    bool visible = true;
};

}  // namespace korvalin
