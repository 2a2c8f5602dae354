// Room names and nicknames: UTF-8, no control characters, bounded length.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/wire/names.h"

namespace korvalin::net {
namespace {

// One bad sequence voids the whole string: "a\xC3\x28" gives nullopt, not 1, although the "a"
// before the damage is sound. Valid letters count once whatever their size, so the three bytes of
// the euro sign give 1.
TEST(Names, Utf8LengthCountsCodePointsAndRejectsBadSequences) {
    struct Case {
        std::string text;
        std::optional<std::size_t> length;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xBC", 1},                     // ü
        {"\xE2\x82\xAC", 1},                 // €
        {"\xF0\x9F\x8F\xB0", 1},             // castle emoji
        {"\xC3", std::nullopt},              // cut short
        {"\xC0\xAF", std::nullopt},          // overlong '/'
        {"\xE0\x80\xAF", std::nullopt},      // overlong, three bytes
        {"\xED\xA0\x80", std::nullopt},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"\x80", std::nullopt},              // lone continuation byte
        {"\xFF", std::nullopt},
        {"a\xC3\x28", std::nullopt},  // bad continuation
    };
    // Both sides are optionals, so a rejected string and an empty one stay distinct: "" must give
    // 0, and nullopt would fail here.
    for (const auto& c : cases) EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
}

TEST(Names, RoomNameRules) {
    struct Case {
        std::string name;
        bool accepted;
    };
    // 32 letters of two bytes each make 64 bytes, so a limit that counted bytes would refuse this
    // name. One more "x" makes 33 code points and must tip it over.
    std::string thirty_two_umlauts;
    for (int i = 0; i < 32; ++i) thirty_two_umlauts += "\xC3\xBC";
    // The string with the embedded NUL passes its length, 8, because a bare literal would end at
    // "nul" and test nothing. The literal after \xBC is split because a hex escape takes every hex
    // digit that follows, and the "be" of "ber" would be swallowed.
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
        // clang-format off
        {"Burg \xC3\xBC" "ber dem Fluss", true},
        // clang-format on
    };
    // A returned problem means refusal, so the negation turns it into "accepted" for the
    // comparison.
    for (const auto& c : cases) EXPECT_EQ(!room_name_problem(c.name), c.accepted) << c.name;
}

// Nicknames differ from room names in two ways: empty is allowed, and the limit is 24 instead of
// 32.
TEST(Names, NicknameRulesAllowEmptyAndTwentyFourCharacters) {
    EXPECT_FALSE(nickname_problem(""));
    EXPECT_FALSE(nickname_problem(std::string(24, 'n')));
    const auto too_long = nickname_problem(std::string(25, 'n'));
    ASSERT_TRUE(too_long);
    // The message has to quote the length that was given, 25, not just the limit.
    EXPECT_NE(too_long->find("25 characters"), std::string::npos);
    EXPECT_TRUE(nickname_problem("bell\a"));
    EXPECT_TRUE(nickname_problem("\xFE"));
}

// Appends whole strings because the letter may be several bytes; std::string(n, c) can repeat only
// a single one.
std::string repeated(const std::string& letter, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += letter;
    return out;
}

// Two-, three- and four-byte letters: ü, 語, 𝔸 (U+1D538).
const std::string kMultiByteLetters[] = {"\xC3\xBC", "\xE8\xAA\x9E", "\xF0\x9D\x94\xB8"};

// At the limit the four-byte letter takes 128 bytes as a room name and must still pass, while 33
// of them must be refused with the count in characters, not 132.
TEST(Names, LimitsCountCodePointsNotBytes) {
    for (const auto& letter : kMultiByteLetters) {
        EXPECT_FALSE(room_name_problem(repeated(letter, 32))) << letter.size() << "-byte letters";
        const auto room = room_name_problem(repeated(letter, 33));
        ASSERT_TRUE(room) << letter.size() << "-byte letters";
        EXPECT_NE(room->find("33 characters"), std::string::npos) << *room;
        EXPECT_FALSE(nickname_problem(repeated(letter, 24))) << letter.size() << "-byte letters";
        const auto nick = nickname_problem(repeated(letter, 25));
        ASSERT_TRUE(nick) << letter.size() << "-byte letters";
        EXPECT_NE(nick->find("25 characters"), std::string::npos) << *nick;
    }
}

// Pairs the edges of each encoded range with their nearest illegal neighbours. C1 BF, for example,
// carries the bits 1 and 63, which is 1 * 64 + 63 = 127, a value that fits in one byte and so may
// not take two.
TEST(Names, Utf8BoundariesOfTheValidRange) {
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"U+07FF, last two-byte", "\xDF\xBF", true},
        {"U+007F as two bytes", "\xC1\xBF", false},
        {"U+FFFF as four bytes", "\xF0\x8F\xBF\xBF", false},
        {"NUL as four bytes", "\xF0\x80\x80\x80", false},
        {"U+D7FF, before the surrogates", "\xED\x9F\xBF", true},
        {"U+DFFF, last surrogate", "\xED\xBF\xBF", false},
        {"U+E000, after the surrogates", "\xEE\x80\x80", true},
        {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", true},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"five-byte form", "\xF8\x88\x80\x80\x80", false},
        {"four-byte letter cut short", "\xF0\x9D\x94", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_length(c.text).has_value(), c.valid) << c.what;
        // None of the valid cases is a control character or near the length limit, so validity
        // alone decides whether the name passes.
        EXPECT_EQ(!room_name_problem("x" + c.text), c.valid) << c.what;
    }
}

TEST(Names, ControlCharactersAreC0DelAndC1) {
    const std::string refused[] = {"\x01", "\x1F", "\x7F", "\xC2\x80", "\xC2\x9F"};
    for (const auto& c : refused) {
        // The failing byte is printed as a number since it has no visible form; going through
        // unsigned char keeps 0x80 and above from showing as negative where char is signed.
        EXPECT_TRUE(has_control_character("a" + c)) << static_cast<int>(static_cast<unsigned char>(c.back()));
        EXPECT_TRUE(nickname_problem("a" + c));
    }
    // Space, U+00A0 (no-break space) and U+00A1 are printable.
    for (const std::string ok : {" ", "\xC2\xA0", "\xC2\xA1"}) {
        EXPECT_FALSE(has_control_character("a" + ok));
        EXPECT_FALSE(nickname_problem("a" + ok));
    }
}

TEST(Names, PrintableReplacesControlsAndBrokenBytes) {
    EXPECT_EQ(printable("0.1"), "0.1");
    // clang-format off
    EXPECT_EQ(printable("Burg \xC3\xBC" "ber"), "Burg \xC3\xBC" "ber");
    // Only the escape byte itself is replaced. The "[2J" after it stays as plain text, which a
    // terminal no longer takes as a command.
    EXPECT_EQ(printable("a\nb\x1B[2J"), "a?b?[2J");
    EXPECT_EQ(printable("\xFF\xC3(\xC2\x85"), "?" "?(?");  // bad byte, cut sequence, U+0085
    // clang-format on
    EXPECT_EQ(printable(std::string("x\0y", 3)), "x?y");
    // The number of question marks for these broken sequences is left open; what is pinned is that
    // the result is valid UTF-8, holds no control characters and keeps the readable tail.
    const std::string noisy = printable("\xE0\x80\xAF\xED\xA0\x80\x7F ok");
    EXPECT_TRUE(utf8_length(noisy));
    EXPECT_FALSE(has_control_character(noisy));
    EXPECT_NE(noisy.find(" ok"), std::string::npos);
}

}  // namespace
}  // namespace korvalin::net
