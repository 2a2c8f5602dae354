// Every scene of the game's scene list, walked by taps from a fresh save, and
// every screen met on the way audited: controls a tap reaches, texts that fit
// their boxes and the screen, nothing read hidden or cut, readable contrast.
// A new scene is covered by its line in the scene list; a new panel or page
// by the tap that opens it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "platform/core/log.h"
#include "screens/screen_tour.h"

namespace korvalin::test {
namespace {

std::vector<std::string> scene_list() {
    std::ifstream in(std::filesystem::path(KORVALIN_GAME_ASSETS) / "scenes" / "index.json");
    return nlohmann::json::parse(in).get<std::vector<std::string>>();
}

struct ScreenAuditTest : ::testing::TestWithParam<std::string> {};

TEST_P(ScreenAuditTest, EveryScreenOfTheScene) {
    Log log;
    log.set_echo(false);
    sdl::TextMetrics metrics(log);
    ASSERT_TRUE(metrics.ready()) << "SDL_ttf does not start";
    ScreenTour tour(KORVALIN_GAME_ASSETS, metrics);
    const TourResult result = tour.tour(GetParam());
    for (const std::string& s : result.screens) std::cout << "screen: " << s << "\n";
    ASSERT_FALSE(result.screens.empty());
    for (const Finding& f : result.findings) ADD_FAILURE() << f.line();
}

std::string scene_case_name(const ::testing::TestParamInfo<std::string>& p) {
    std::string name;
    for (char c : p.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScreenAuditTest, ::testing::ValuesIn(scene_list()), scene_case_name);

}  // namespace
}  // namespace korvalin::test
