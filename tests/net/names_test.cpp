// Room names and nicknames: UTF-8, no control characters, bounded length.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/wire/names.h"

namespace korvalin::net {
namespace {

TEST(Names, Utf8LengthCountsCodePointsAndRejectsBadSequences) {
    struct Case {
        std::string text;
        std::optional<std::size_t> length;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xBC", 1},                 // ü
        {"\xE2\x82\xAC", 1},             // €
        {"\xF0\x9F\x8F\xB0", 1},         // castle emoji
        {"\xC3", std::nullopt},          // cut short
        {"\xC0\xAF", std::nullopt},      // overlong '/'
        {"\xE0\x80\xAF", std::nullopt},  // overlong, three bytes
        {"\xED\xA0\x80", std::nullopt},  // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"\x80", std::nullopt},          // lone continuation byte
        {"\xFF", std::nullopt},
        {"a\xC3\x28", std::nullopt},     // bad continuation
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
}

TEST(Names, RoomNameRules) {
    struct Case {
        std::string name;
        bool accepted;
    };
    std::string thirty_two_umlauts;
    for (int i = 0; i < 32; ++i) thirty_two_umlauts += "\xC3\xBC";
    const Case cases[] = {
        {"Arena", true},
        {std::string(32, 'x'), true},
        {thirty_two_umlauts, true},  // 64 bytes, 32 characters
        {std::string(33, 'x'), false},
        {thirty_two_umlauts + "x", false},
        {"", false},
        {"tab\there", false},
        {"new\nline", false},
        {std::string("nul\0byte", 8), false},
        {"del\x7F", false},
        {"c1\xC2\x85", false},  // U+0085, next line
        {"bad\xC3", false},
        {"Burg \xC3\xBC" "ber dem Fluss", true},
    };
    for (const auto& c : cases) EXPECT_EQ(!room_name_problem(c.name), c.accepted) << c.name;
}

TEST(Names, NicknameRulesAllowEmptyAndTwentyFourCharacters) {
    EXPECT_FALSE(nickname_problem(""));
    EXPECT_FALSE(nickname_problem(std::string(24, 'n')));
    const auto too_long = nickname_problem(std::string(25, 'n'));
    ASSERT_TRUE(too_long);
    EXPECT_NE(too_long->find("25 characters"), std::string::npos);
    EXPECT_TRUE(nickname_problem("bell\a"));
    EXPECT_TRUE(nickname_problem("\xFE"));
}

TEST(Names, PrintableReplacesControlsAndBrokenBytes) {
    EXPECT_EQ(printable("0.1"), "0.1");
    EXPECT_EQ(printable("Burg \xC3\xBC" "ber"), "Burg \xC3\xBC" "ber");
    EXPECT_EQ(printable("a\nb\x1B[2J"), "a?b?[2J");
    EXPECT_EQ(printable("\xFF\xC3(\xC2\x85"), "?" "?(?");  // bad byte, cut sequence, U+0085
    EXPECT_EQ(printable(std::string("x\0y", 3)), "x?y");
    const std::string noisy = printable("\xE0\x80\xAF\xED\xA0\x80\x7F ok");
    EXPECT_TRUE(utf8_length(noisy));
    EXPECT_FALSE(has_control_character(noisy));
    EXPECT_NE(noisy.find(" ok"), std::string::npos);
}

}  // namespace
}  // namespace korvalin::net
