#pragma once
// A line between two points in world space (the laser beams).
#include "platform/core/component.h"

namespace korvalin {

class Line : public Component {
public:
    static constexpr std::string_view kTypeName = "Line";

    Vec3 start;
    Vec3 end;
    float width = 0.1f;
    Color color{255, 60, 60, 255};

    void SetPosition(int index, Vec3 point) { (index == 0 ? start : end) = point; }
    Vec3 GetPosition(int index) const { return index == 0 ? start : end; }
};

}  // namespace korvalin
