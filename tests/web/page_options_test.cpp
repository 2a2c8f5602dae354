// The browser game's options from the page address.
#include <gtest/gtest.h>

#include "web/page_options.h"

namespace korvalin::test {
namespace {

TEST(PageOptionsTest, ReadsTheSwitchesAndValuesOfTheQuery) {
    const auto page = web::read_page_options("?autoplay&level=3&seed=7&frames=600&stats&scene=Level%204");
    EXPECT_TRUE(page.game.autoplay);
    EXPECT_EQ(page.game.level, 3);
    EXPECT_EQ(page.game.seed, 7u);
    EXPECT_EQ(page.game.frames, 600u);
    EXPECT_TRUE(page.frame_stats);
    EXPECT_EQ(page.game.scene, "Level 4");
    EXPECT_TRUE(page.problems.empty());
}

TEST(PageOptionsTest, AnEmptyQueryIsTheGameAsItStarts) {
    for (const char* query : {"", "?", "?&&"}) {
        const auto page = web::read_page_options(query);
        EXPECT_FALSE(page.game.autoplay) << query;
        EXPECT_FALSE(page.game.level.has_value()) << query;
        EXPECT_FALSE(page.game.seed.has_value()) << query;
        EXPECT_TRUE(page.problems.empty()) << query;
    }
}

TEST(PageOptionsTest, BadValuesAreNamedAndLeftOutUnknownNamesIgnored) {
    const struct {
        const char* query;
        const char* problem;
    } cases[] = {
        {"level=0", "level=0 is not understood"},
        {"level=x", "level=x is not understood"},
        {"level=", "level= is not understood"},
        {"seed=-1", "seed=-1 is not understood"},
        {"frames=1e3", "frames=1e3 is not understood"},
        {"clock=yesterday", "clock=yesterday is not understood"},
        {"level=%zz", "level=%zz is not understood"},
        {"level=2%", "level=2% is not understood"},
    };
    for (const auto& c : cases) {
        const auto page = web::read_page_options(std::string("?utm_source=x&") + c.query);
        ASSERT_EQ(page.problems.size(), 1u) << c.query;
        EXPECT_EQ(page.problems[0], c.problem);
        EXPECT_FALSE(page.game.level.has_value()) << c.query;
        EXPECT_FALSE(page.game.seed.has_value()) << c.query;
    }
}

}  // namespace
}  // namespace korvalin::test
