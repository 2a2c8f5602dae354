/*
 * Pins down how a script line is cut into words and which lines hold no command. A table of lines
 * and expected tokens feeds one parameterized test. The unclosed quote and the comment rule are
 * tested apart, since the first throws and the second asks a different function.
 */
#include <gtest/gtest.h>

#include "sim/script_error.h"
#include "sim/tokenizer.h"

namespace korvalin::sim {
namespace {

struct TokenCase {
    const char* line;
    std::vector<Token> tokens;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.line; }

class TokenizeTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTest, SplitsIntoWords) { EXPECT_EQ(tokenize(GetParam().line), GetParam().tokens) << GetParam().line; }

// A token's flag is true where the whole word was one quoted piece: "Tower 1" gives true, while
// "Tower 1":2 loses its quotes, keeps the space and gives false. Escapes for a quote, a backslash
// and a newline are resolved; \t stays two characters.
INSTANTIATE_TEST_SUITE_P(
    Lines, TokenizeTest,
    ::testing::Values(
        TokenCase{"expect count #Enemy 3", {{"expect", false}, {"count", false}, {"#Enemy", false}, {"3", false}}},
        TokenCase{"  press\t\"Tower 1\"  ", {{"press", false}, {"Tower 1", true}}},
        TokenCase{"print \"Tower 1\":2", {{"print", false}, {"Tower 1:2", false}}},
        TokenCase{"type F \"say \\\"hi\\\" \\\\ now\"", {{"type", false}, {"F", false}, {"say \"hi\" \\ now", true}}},
        TokenCase{"set A Text.text \"\"", {{"set", false}, {"A", false}, {"Text.text", false}, {"", true}}},
        TokenCase{"expect field @Text[text=\"Hello world\"] Text.fontSize 3",
                  {{"expect", false},
                   {"field", false},
                   {"@Text[text=Hello world]", false},
                   {"Text.fontSize", false},
                   {"3", false}}},
        TokenCase{"a\"b\"c", {{"abc", false}}},
        TokenCase{"set A Text.text \"two\\nlines\"",
                  {{"set", false}, {"A", false}, {"Text.text", false}, {"two\nlines", true}}},
        TokenCase{"set A Text.text \"not\\tescaped\"",
                  {{"set", false}, {"A", false}, {"Text.text", false}, {"not\\tescaped", true}}},
        TokenCase{"", {}}));

TEST(Tokenize, UnclosedQuoteIsAnErrorNamingTheColumn) {
    try {
        // The text before the quote is 14 characters long, so column 15, counted from 1, is where
        // the quote opens.
        tokenize("expect text A \"open");
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("column 15"), std::string::npos) << e.what();
    }
}

TEST(Comments, OnlyAHashFirstOnTheLineMakesAComment) {
    EXPECT_TRUE(is_comment_or_blank("# a note"));
    EXPECT_TRUE(is_comment_or_blank("   \t# indented note"));
    EXPECT_TRUE(is_comment_or_blank("   "));
    EXPECT_TRUE(is_comment_or_blank(""));
    // A hash that starts a later word belongs to that word.
    EXPECT_FALSE(is_comment_or_blank("expect count #Enemy 1"));
    EXPECT_FALSE(is_comment_or_blank("  frames 1"));
}

}  // namespace
}  // namespace korvalin::sim
