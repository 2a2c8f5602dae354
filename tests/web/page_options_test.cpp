// The browser game's options from the page address.
#include <gtest/gtest.h>

#include "web/page_options.h"

namespace korvalin::test {
namespace {

// The value is percent-decoded after two hex digits: "Level%204" is "Level", the space %20 and
// then "4". "autoplay" and "stats" are switches that count by being present, without "=".
TEST(PageOptionsTest, ReadsTheSwitchesAndValuesOfTheQuery) {
    const auto page = web::read_page_options("?autoplay&level=3&seed=7&frames=600&stats&scene=Level%204");
    EXPECT_TRUE(page.game.autoplay);
    EXPECT_EQ(page.game.level, 3);
    EXPECT_EQ(page.game.seed, 7u);
    EXPECT_EQ(page.game.frames, 600u);
    EXPECT_TRUE(page.frame_stats);
    EXPECT_EQ(page.game.scene, "Level 4");
    EXPECT_TRUE(page.problems.empty());
    EXPECT_EQ(web::read_page_options("?autoplay&room=Duel%201").game.room, "Duel 1");
}

TEST(PageOptionsTest, AnEmptyQueryIsTheGameAsItStarts) {
    // "?&&" splits into empty parts, which must be skipped rather than reported as problems.
    for (const char* query : {"", "?", "?&&"}) {
        const auto page = web::read_page_options(query);
        EXPECT_FALSE(page.game.autoplay) << query;
        // Level and seed are optionals, so "not given" stays distinct from any number.
        EXPECT_FALSE(page.game.level.has_value()) << query;
        EXPECT_FALSE(page.game.seed.has_value()) << query;
        EXPECT_TRUE(page.problems.empty()) << query;
    }
}

// A problem quotes the name with its decoded value, so "a%20b:1" is reported as "a b:1". Where
// decoding itself fails, as with "%zz" or a trailing "%", the raw text is quoted.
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
        {"server=", "server= is not understood"},
        {"server=host:0", "server=host:0 is not understood"},
        {"server=host:99999", "server=host:99999 is not understood"},
        {"server=a%20b:1", "server=a b:1 is not understood"},
        {"room=", "room= is not understood"},
    };
    // The unknown name in front of each case must add no problem of its own, which is why exactly
    // one is expected.
    for (const auto& c : cases) {
        const auto page = web::read_page_options(std::string("?utm_source=x&") + c.query);
        ASSERT_EQ(page.problems.size(), 1u) << c.query;
        EXPECT_EQ(page.problems[0], c.problem);
        EXPECT_FALSE(page.game.level.has_value()) << c.query;
        EXPECT_FALSE(page.game.seed.has_value()) << c.query;
    }
}

// The host falls back from the "server" value to the page's host and then to the local machine; a
// missing port becomes the default one. A bad port discards the whole value: "bad:0" yields the
// page's host, not "bad" with the default port.
TEST(PageOptionsTest, TheRoomServiceIsTheOneNamedElseThePagesOwnHost) {
    const struct {
        const char* query;
        const char* page_host;
        const char* host;
        std::uint16_t port;
    } cases[] = {
        {"", "games.example.org", "games.example.org", net::kDefaultWebSocketPort},
        {"", "", "127.0.0.1", net::kDefaultWebSocketPort},
        {"?server=10.0.0.5:9000", "games.example.org", "10.0.0.5", 9000},
        {"?server=rooms.example.org", "127.0.0.1", "rooms.example.org", net::kDefaultWebSocketPort},
        {"?server=bad:0", "games.example.org", "games.example.org", net::kDefaultWebSocketPort},
    };
    for (const auto& c : cases) {
        const auto page = web::read_page_options(c.query, c.page_host);
        EXPECT_EQ(page.game.room_service.server_host, c.host) << c.query << " on " << c.page_host;
        EXPECT_EQ(page.game.room_service.server_port, c.port) << c.query << " on " << c.page_host;
        // A page cannot host the service in itself.
        EXPECT_FALSE(page.game.room_service.host_service_when_alone);
    }
}

}  // namespace
}  // namespace korvalin::test
