/*
 * Fixes the text forms of script values in both directions. The parsers turn a word into a number,
 * bool, vector or color and answer with an empty optional when the word does not fit, so bad input
 * is told apart from a real zero or false. The formatters turn values back into text, down to
 * object references, which need a world to point into.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <optional>

#include "platform/core/world.h"
#include "sim/values.h"

namespace korvalin::sim {
namespace {

TEST(ParseNumber, TakesWholeWordsOnly) {
    EXPECT_EQ(parse_number("3"), 3.0);
    EXPECT_EQ(parse_number("-0.5"), -0.5);
    EXPECT_EQ(parse_number("+2"), 2.0);
    EXPECT_EQ(parse_number("1e-3"), 1e-3);
    // Text left over after the number rejects the whole word, and so do an empty word and the
    // spelled-out non-finite values.
    EXPECT_EQ(parse_number("3x"), std::nullopt);
    EXPECT_EQ(parse_number(""), std::nullopt);
    EXPECT_EQ(parse_number("nan"), std::nullopt);
    EXPECT_EQ(parse_number("inf"), std::nullopt);
    EXPECT_EQ(parse_integer("12"), 12);
    EXPECT_EQ(parse_integer("1.5"), std::nullopt);
    EXPECT_EQ(parse_integer("-7"), -7);
}

TEST(ParseNumber, TakesEveryNumberThatRoundsToAFiniteFloat) {
    const double largest = static_cast<double>(FLT_MAX);
    // The two 39-digit texts below differ by 1 and round to the same double, exactly halfway
    // between FLT_MAX and 2^128. A range check on the parsed double could not tell them apart, yet
    // one must give FLT_MAX and the other nothing.
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"3.4028235e38", largest},  // the largest float as it prints, a little above its exact value
        {"-3.4028235e38", -largest},
        {"340282356779733661637539395458142568447", largest},       // just below halfway to the next power of two
        {"340282356779733661637539395458142568448", std::nullopt},  // halfway: rounds to even, infinity
        {"3.4028236e38", std::nullopt},                             // rounds to infinity
        {"1e39", std::nullopt},
        {"1e400", std::nullopt},  // beyond even a double
        {"1e-50", 1e-50},         // rounds to a float's zero
        {"-1e-400", -0.0},        // beyond a double, toward zero
        {"0.0000001e-400", 0.0},
    };
    // Underflow is no error, and -0.0 compares equal to 0.0 here.
    for (const Case& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << c.text;
}

TEST(ParseBool, OnlyTrueAndFalse) {
    EXPECT_EQ(parse_bool("true"), true);
    EXPECT_EQ(parse_bool("false"), false);
    EXPECT_EQ(parse_bool("1"), std::nullopt);
    EXPECT_EQ(parse_bool("True"), std::nullopt);
}

TEST(ParseVectors, CommaSeparatedParts) {
    EXPECT_EQ(parse_vec2("1,2"), (Vec2{1, 2}));
    EXPECT_EQ(parse_vec2("1, -2.5"), (Vec2{1, -2.5f}));
    EXPECT_EQ(parse_vec2("1,2,3"), std::nullopt);
    EXPECT_EQ(parse_vec3("1,2,3"), (Vec3{1, 2, 3}));
    // A missing third part becomes 0, but two parts are the least a vector takes, and an empty
    // part between commas is refused.
    EXPECT_EQ(parse_vec3("1,2"), (Vec3{1, 2, 0}));
    EXPECT_EQ(parse_vec3("1"), std::nullopt);
    EXPECT_EQ(parse_vec3("1,,2"), std::nullopt);
}

TEST(ParseColor, HexAndDecimalForms) {
    // Without an alpha part the color is opaque, 255. Hex pairs map straight to channels: 80 is
    // 128 and, in the next case, 40 is 64.
    EXPECT_EQ(parse_color("#ff8000"), (Color{255, 128, 0, 255}));
    EXPECT_EQ(parse_color("#ff800040"), (Color{255, 128, 0, 64}));
    EXPECT_EQ(parse_color("10,20,30"), (Color{10, 20, 30, 255}));
    EXPECT_EQ(parse_color("10,20,30,40"), (Color{10, 20, 30, 40}));
    EXPECT_EQ(parse_color("#ff80"), std::nullopt);
    EXPECT_EQ(parse_color("#gg0000"), std::nullopt);
    EXPECT_EQ(parse_color("256,0,0"), std::nullopt);
    EXPECT_EQ(parse_color("1.5,0,0"), std::nullopt);
}

TEST(FormatNumber, ShortestFloatText) {
    // Widened to a double, 0.1f is 0.10000000149011612, but the text must stay 0.1. A third
    // computed in double matches no float, so it keeps sixteen digits.
    EXPECT_EQ(format_number(0.1f), "0.1");
    EXPECT_EQ(format_number(2), "2");
    EXPECT_EQ(format_number(-3.25), "-3.25");
    EXPECT_EQ(format_number(1.0 / 3.0), "0.3333333333333333");
}

TEST(FormatValue, EachKind) {
    EXPECT_EQ(format_value(Value{true}), "true");
    EXPECT_EQ(format_value(Value{12}), "12");
    EXPECT_EQ(format_value(Value{0.5f}), "0.5");
    EXPECT_EQ(format_value(Value{std::string("Anna")}), "\"Anna\"");
    EXPECT_EQ(format_value(Value{Vec2{1, 2}}), "1,2");
    EXPECT_EQ(format_value(Value{Vec3{1, 2, 3}}), "1,2,3");
    // Alpha is written even when it is 255, and 16 is padded to two hex digits, 10.
    EXPECT_EQ(format_value(Value{Color{255, 0, 16, 255}}), "#ff0010ff");
    EXPECT_EQ(format_value(Value{ObjectRef{}}), "none");
    EXPECT_EQ(format_value(Value{TemplateRef{}}), "none");
    EXPECT_EQ(format_value(Value{std::vector<float>{1, 2.5f}}), "[1, 2.5]");
    EXPECT_EQ(format_value(Value{std::vector<std::string>{"a", "b"}}), "[\"a\", \"b\"]");

    World world;
    GameObject& tower = world.create("Tower 1");
    // A reference prints as its object's name in quotes, which keeps an object called none
    // distinct from an empty reference.
    EXPECT_EQ(format_value(Value{ObjectRef(&tower)}), "\"Tower 1\"");
    EXPECT_EQ(format_value(Value{std::vector<ObjectRef>{ObjectRef(&tower), ObjectRef{}}}), "[\"Tower 1\", none]");
}

}  // namespace
}  // namespace korvalin::sim
