/*
 * Checks the two directions between written words and typed field values. match_value compares a
 * value the program holds with an expected word, and value_from_token builds a value from a word.
 * In both, the field kind decides how the word is read, and a word that cannot be read as that
 * kind throws ScriptError, while a readable word that differs merely gives a result that is not
 * ok. Objects and templates are built through lookups the caller puts in a ValueResolver.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "sim/field_values.h"
#include "sim/script_error.h"

namespace korvalin::sim {
namespace {

// Makes a bare word. Tests that need the text taken literally, such as an object really called
// "none", write Token with true instead.
Token word(const char* text) { return Token{text, false}; }

// One comparison: the value held, the kind to read the word as, and whether the two should match
// within the tolerance.
struct MatchCase {
    Value actual;
    FieldKind kind;
    Token expected;
    double tolerance;
    bool ok;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << to_string(c.kind) << " " << c.expected.text; }

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

// Only the verdict is checked here; the text reported for a mismatch is covered by
// ObjectsCompareByName.
TEST_P(MatchTest, ComparesByKind) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(match_value(c.actual, c.kind, c.expected, c.tolerance).ok, c.ok) << c.expected.text;
}

// The float cases bracket the default tolerance: 0.30004 is off by 0.00004 and passes, 0.3002 is
// off by 0.0002 and fails. Text is case-sensitive. A colour written without alpha means 255, so an
// alpha of 128 does not match "#ff0000". Lists must agree in length as well as in their entries.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MatchTest,
    ::testing::Values(
        MatchCase{Value{true}, FieldKind::Bool, word("true"), kDefaultTolerance, true},
        MatchCase{Value{false}, FieldKind::Bool, word("true"), kDefaultTolerance, false},
        MatchCase{Value{3}, FieldKind::Int, word("3"), kDefaultTolerance, true},
        MatchCase{Value{3}, FieldKind::Int, word("4"), 10.0, false},  // whole numbers ignore the tolerance
        MatchCase{Value{0.30004f}, FieldKind::Float, word("0.3"), kDefaultTolerance, true},
        MatchCase{Value{0.3002f}, FieldKind::Float, word("0.3"), kDefaultTolerance, false},
        MatchCase{Value{0.35f}, FieldKind::Float, word("0.3"), 0.1, true},
        MatchCase{Value{std::string("Anna")}, FieldKind::Text, Token{"Anna", true}, kDefaultTolerance, true},
        MatchCase{Value{std::string("Anna")}, FieldKind::Text, word("anna"), kDefaultTolerance, false},
        MatchCase{Value{Vec3{1, 2, 3}}, FieldKind::Vec3, word("1,2,3"), kDefaultTolerance, true},
        MatchCase{Value{Vec3{1, 2, 3}}, FieldKind::Vec3, word("1,2"), kDefaultTolerance, true},  // z left out
        MatchCase{Value{Vec3{1, 2, 3}}, FieldKind::Vec3, word("1,2,4"), kDefaultTolerance, false},
        MatchCase{Value{Vec2{1, 2}}, FieldKind::Vec2, word("1.00001,2"), kDefaultTolerance, true},
        MatchCase{Value{Color{255, 0, 0, 255}}, FieldKind::Color, word("#ff0000"), kDefaultTolerance, true},
        MatchCase{Value{Color{255, 0, 0, 128}}, FieldKind::Color, word("#ff0000"), kDefaultTolerance, false},
        MatchCase{Value{ObjectRef{}}, FieldKind::Object, word("none"), kDefaultTolerance, true},
        MatchCase{Value{ObjectRef{}}, FieldKind::Object, Token{"none", true}, kDefaultTolerance, false},  // a name
        MatchCase{Value{TemplateRef{"Bullet", nullptr}}, FieldKind::Template, word("Bullet"), kDefaultTolerance, true},
        MatchCase{Value{TemplateRef{}}, FieldKind::Template, word("none"), kDefaultTolerance, true},
        MatchCase{Value{std::vector<float>{1, 2}}, FieldKind::FloatList, word("[1, 2.00001]"), kDefaultTolerance, true},
        MatchCase{Value{std::vector<float>{1, 2}}, FieldKind::FloatList, word("[1]"), kDefaultTolerance, false},
        MatchCase{Value{std::vector<std::string>{"a"}}, FieldKind::TextList, word("[\"a\"]"), kDefaultTolerance,
                  true}));

// The whole name has to match: "Tower" is not enough for "Tower 1". The mismatch reports the found
// name in quotes, which keeps a name apart from a bare word such as none.
TEST(Match, ObjectsCompareByName) {
    World world;
    GameObject& tower = world.create("Tower 1");
    const Value v{ObjectRef(&tower)};
    EXPECT_TRUE(match_value(v, FieldKind::Object, Token{"Tower 1", true}, kDefaultTolerance).ok);
    EXPECT_FALSE(match_value(v, FieldKind::Object, word("none"), kDefaultTolerance).ok);
    const MatchResult r = match_value(v, FieldKind::Object, word("Tower"), kDefaultTolerance);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.found, "\"Tower 1\"");
}

// These words must not count as plain mismatches, or a mistyped expectation would look like a
// wrong game value. A Vec2 needs both numbers, unlike a Vec3, which may leave out z, and a list
// needs its brackets.
TEST(Match, ExpectedWordOfTheWrongKindIsAScriptError) {
    EXPECT_THROW(match_value(Value{1}, FieldKind::Int, word("one"), kDefaultTolerance), ScriptError);
    EXPECT_THROW(match_value(Value{true}, FieldKind::Bool, word("yes"), kDefaultTolerance), ScriptError);
    EXPECT_THROW(match_value(Value{Vec2{}}, FieldKind::Vec2, word("1"), kDefaultTolerance), ScriptError);
    EXPECT_THROW(match_value(Value{std::vector<float>{}}, FieldKind::FloatList, word("1,2"), kDefaultTolerance),
                 ScriptError);
}

// The resolver has no lookups set, so nothing here can come from one; the word none gives an empty
// reference. Colour digits are read in the order red, green, blue, alpha: "#01020304" becomes 1,
// 2, 3, 4.
TEST(ValueFromToken, BuildsEachKind) {
    ValueResolver none;
    EXPECT_EQ(std::get<int>(value_from_token(FieldKind::Int, word("-4"), none)), -4);
    EXPECT_EQ(std::get<float>(value_from_token(FieldKind::Float, word("0.25"), none)), 0.25f);
    EXPECT_EQ(std::get<bool>(value_from_token(FieldKind::Bool, word("false"), none)), false);
    EXPECT_EQ(std::get<std::string>(value_from_token(FieldKind::Text, Token{"a b", true}, none)), "a b");
    EXPECT_EQ(std::get<Vec3>(value_from_token(FieldKind::Vec3, word("1,2,3"), none)), (Vec3{1, 2, 3}));
    EXPECT_EQ(std::get<Color>(value_from_token(FieldKind::Color, word("#01020304"), none)), (Color{1, 2, 3, 4}));
    EXPECT_EQ(std::get<std::vector<float>>(value_from_token(FieldKind::FloatList, word("[1,2]"), none)),
              (std::vector<float>{1, 2}));
    EXPECT_FALSE(std::get<ObjectRef>(value_from_token(FieldKind::Object, word("none"), none)));
}

// The object lookup knows one name and the template lookup echoes the name with a null blueprint,
// so the results show that the lookups were used.
TEST(ValueFromToken, ObjectsAndTemplatesGoThroughTheResolver) {
    World world;
    GameObject& target = world.create("Target");
    ValueResolver r;
    r.object = [&](const Token& t) { return t.text == "Target" ? ObjectRef(&target) : ObjectRef{}; };
    r.template_named = [](const std::string& name) { return TemplateRef{name, nullptr}; };
    EXPECT_EQ(std::get<ObjectRef>(value_from_token(FieldKind::Object, word("Target"), r)).get(), &target);
    EXPECT_EQ(std::get<TemplateRef>(value_from_token(FieldKind::Template, word("Bullet"), r)).name, "Bullet");
    // A null in the list keeps its place as an empty reference, so later entries would not shift.
    const auto list = std::get<std::vector<ObjectRef>>(value_from_token(FieldKind::ObjectList,
                                                                        word("[\"Target\", null]"), r));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].get(), &target);
    EXPECT_FALSE(list[1]);
}

// Nothing is rounded, clipped or converted: 1.5 is no int, 3000000000 is above the 32-bit limit of
// 2147483647, and 1 is no bool. Bindings are refused even as an empty list.
TEST(ValueFromToken, RefusesWordsThatDoNotFit) {
    ValueResolver none;
    EXPECT_THROW(value_from_token(FieldKind::Int, word("1.5"), none), ScriptError);
    EXPECT_THROW(value_from_token(FieldKind::Int, word("3000000000"), none), ScriptError);
    EXPECT_THROW(value_from_token(FieldKind::Bool, word("1"), none), ScriptError);
    EXPECT_THROW(value_from_token(FieldKind::Color, word("#12"), none), ScriptError);
    EXPECT_THROW(value_from_token(FieldKind::Bindings, word("[]"), none), ScriptError);
    // Numbers the engine's floats cannot hold.
    EXPECT_THROW(value_from_token(FieldKind::Float, word("1e39"), none), ScriptError);
    // One component out of range refuses the whole vector, and likewise one entry the whole list.
    EXPECT_THROW(value_from_token(FieldKind::Vec3, word("0,1e39,0"), none), ScriptError);
    EXPECT_THROW(value_from_token(FieldKind::FloatList, word("[1, 1e39]"), none), ScriptError);
    // The largest float is about 3.4e38, so 3e38 must still be accepted.
    EXPECT_EQ(std::get<float>(value_from_token(FieldKind::Float, word("3e38"), none)), 3e38f);
}

}  // namespace
}  // namespace korvalin::sim
