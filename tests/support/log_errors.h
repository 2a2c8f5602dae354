#pragma once
// Fails the running test on every error line in the game's log that the test
// did not announce. The engine logs a fault thrown from a hook, a timer or a
// routine and goes on with the frame, so without this check such a fault
// would pass unnoticed. A fixture checks in TearDown (and before it replaces
// its game); a test that provokes an error on purpose allows it first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace korvalin::test {

class LogErrorCheck {
public:
    // Error lines containing `fragment` are expected.
    void allow(std::string fragment) { allowed_.push_back(std::move(fragment)); }

    // Every error line written to `log` since the last check must be allowed.
    void check(const Log& log) {
        const std::size_t fresh = log.written() - checked_;
        checked_ = log.written();
        const auto& lines = log.lines();
        const auto& levels = log.levels();
        if (fresh > lines.size())
            ADD_FAILURE() << fresh - lines.size() << " log lines were dropped before they could be checked";
        for (std::size_t i = lines.size() - std::min(fresh, lines.size()); i < lines.size(); ++i) {
            if (levels[i] != LogLevel::Error || allowed(lines[i])) continue;
            ADD_FAILURE() << "unexpected error in the game's log: " << lines[i];
        }
    }

    // The fixture's game was replaced: its log starts anew.
    void restart() { checked_ = 0; }

private:
    std::vector<std::string> allowed_;
    std::size_t checked_ = 0;

    bool allowed(const std::string& line) const {
        return std::any_of(allowed_.begin(), allowed_.end(),
                           [&line](const std::string& f) { return line.find(f) != std::string::npos; });
    }
};

}  // namespace korvalin::test
