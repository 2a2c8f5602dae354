#pragma once
// Plain values as scripts write them, and field values as the runner prints them.
//   numbers   3   -0.5   1e-3
//   bools     true   false
//   vectors   1,2   1,2,3        (no blanks, or quoted: "1, 2")
//   colours   #rrggbb   #rrggbbaa   r,g,b   r,g,b,a   (0-255)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace korvalin::sim {

// A finite number within a float's range (±3.4e38).
std::optional<double> parse_number(std::string_view text);
std::optional<std::int64_t> parse_integer(std::string_view text);
std::optional<bool> parse_bool(std::string_view text);
std::optional<Vec2> parse_vec2(std::string_view text);
std::optional<Vec3> parse_vec3(std::string_view text);  // z defaults to 0
std::optional<Color> parse_color(std::string_view text);

// Shortest text that reads back as the same float: 0.1, 2, -3.25.
std::string format_number(double value);
std::string format_color(Color color);  // #rrggbbaa
// Any field value: objects by name (or `none`), templates by name, lists as [a, b].
std::string format_value(const Value& value);

}  // namespace korvalin::sim
