#pragma once
// Runs one script file from top to bottom in a fresh engine.
#include <filesystem>
#include <ostream>

#include "sim/session.h"

namespace korvalin::sim {

struct Totals {
    int passed = 0;
    int failed = 0;
    Totals& operator+=(const Totals& other) {
        passed += other.passed;
        failed += other.failed;
        return *this;
    }
};

// A line that cannot be run stops the script and counts as a failure.
Totals run_script(const std::filesystem::path& script, const SimOptions& options, std::ostream& out);

}  // namespace korvalin::sim
