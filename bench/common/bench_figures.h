#pragma once
// What the load drivers share: percentiles of their samples, and the lines
// they add to the `make bench` summary's figures file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace korvalin::bench {

// The p-th percentile (0 to 100) by the nearest rank; 0 without samples.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double rank = p / 100 * static_cast<double>(values.size() - 1) + 0.5;
    return values[std::min(values.size() - 1, static_cast<std::size_t>(rank))];
}

// Appends a figure to $KORVALIN_BENCH_FIGURES (set by scripts/run-benchmarks);
// its budget is in bench/budgets.txt under the same name. Nothing without the file.
inline void record_figure(const std::string& name, double value, const char* unit, const std::string& what) {
    const char* path = std::getenv("KORVALIN_BENCH_FIGURES");
    if (!path) return;
    if (std::FILE* out = std::fopen(path, "a")) {
        std::fprintf(out, "%s\t%.6g\t%s\tvalue\t\t%s\n", name.c_str(), value, unit, what.c_str());
        std::fclose(out);
    }
}

}  // namespace korvalin::bench
