#pragma once
// The game's log: debug, warning and error lines. Lines go to standard error
// and the most recent ones are kept in memory so tests and the scenario runner
// can check them. The memory is bounded: at most kKeptLines lines, each cut
// to kKeptLineBytes, so a long session or a flood of one message cannot grow
// it; the output always gets the whole line.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace korvalin {

enum class LogLevel { Debug, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static constexpr std::size_t kKeptLines = 4096;
    static constexpr std::size_t kKeptLineBytes = 2048;

    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    void write(LogLevel level, std::string_view text);
    // A warning given once per log, however many lines come between: a
    // damaged stored value read by several components or on every scene
    // load is reported the first time. False when it was given before.
    bool warning_once(std::string_view text);

    // Replaces the standard-error output (tests silence it or capture it).
    void set_sink(Sink sink) { sink_ = std::move(sink); }
    void set_echo(bool echo) { echo_ = echo; }

    // The kept lines, oldest first, and their levels.
    const std::deque<std::string>& lines() const { return lines_; }
    const std::deque<LogLevel>& levels() const { return levels_; }
    // Lines written so far, and those no longer kept.
    std::size_t written() const { return written_; }
    std::size_t dropped() const { return written_ - lines_.size(); }
    bool contains(std::string_view text) const;

private:
    std::deque<std::string> lines_;
    std::deque<LogLevel> levels_;
    std::size_t written_ = 0;
    // Texts given by warning_once: one per damaged stored value, so few.
    std::unordered_set<std::string> given_once_;
    Sink sink_;
    bool echo_ = true;
};

}  // namespace korvalin
