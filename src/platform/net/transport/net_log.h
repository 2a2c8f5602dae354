#pragma once
// Where the network layer and the room service write their few log lines.
// The game passes a sink that feeds its own log; the server writes to stderr.
#include <functional>
#include <string_view>

namespace korvalin::net {

enum class LogSeverity { Debug, Warning };

using LogSink = std::function<void(LogSeverity, std::string_view)>;

}  // namespace korvalin::net
