#pragma once
// The game's log: debug, warning and error lines. Lines go to standard error
// and are kept in memory so tests and the scenario runner can check them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

enum class LogLevel { Debug, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    void write(LogLevel level, std::string_view text);

    // Replaces the standard-error output (tests silence it or capture it).
    void set_sink(Sink sink) { sink_ = std::move(sink); }
    void set_echo(bool echo) { echo_ = echo; }

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;

private:
    std::vector<std::string> lines_;
    Sink sink_;
    bool echo_ = true;
};

}  // namespace korvalin
