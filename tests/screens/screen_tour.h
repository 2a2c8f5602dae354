#pragma once
// Walks a scene as a player could: from a fresh save, every control and
// world tap area a tap reaches is tapped, and time is let run (for timed
// pages), each new screen met on the way audited. What a screen is, is read
// off the painted frame (which canvas objects are drawn), so a new panel or
// page is found by the taps that open it, with no list of screens here.
// Panels that the data keeps switched off until the game shows them (a win
// panel, a waiting panel, a pager's pages) are also shown one at a time over
// each screen, as laid out, without running a frame: where their place is
// free (not under another page or panel open there), with what they stand in
// for put away (a sibling page, a sibling drawn in the same place).
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/text_run.h"
#include "screens/screen_audit.h"

namespace korvalin::test {

struct TourLimits {
    std::size_t screens = 32;  // distinct screens reached per scene
    std::size_t depth = 24;    // taps and waits from the scene's start
};

struct TourResult {
    std::vector<Finding> findings;     // each (object, problem) once, from the first screen it showed on
    std::vector<std::string> screens;  // the screens audited
};

class ScreenTour {
public:
    ScreenTour(std::filesystem::path assets, sdl::TextMetrics& metrics, TourLimits limits = {});
    TourResult tour(const std::string& scene);

private:
    struct Step;
    struct Run;
    struct Screen;
    std::filesystem::path assets_;
    ScreenAudit audit_;
    TourLimits limits_;
    std::set<std::string> seen_;      // screens by what they draw
    std::set<std::string> forced_;    // panels already shown on their own
    std::set<std::string> reported_;  // object and problem
    TourResult result_;
    std::string scene_;
    std::size_t walked_ = 0;  // screens reached by taps and waits

    struct Pending;
    void visit(Run& run, const std::vector<Step>& path, const std::set<std::string>* before,
               const std::set<std::string>& tried_there, std::vector<Pending>& next);
    void record(const std::vector<Finding>& findings);
    bool show_panels(Run& run, const std::string& where, const std::set<std::string>& before);
    void audit(Run& run, const std::string& where, const std::set<std::string>* before);
};

}  // namespace korvalin::test
