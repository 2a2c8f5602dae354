/*
 * Checks how a written selector is parsed and then used to find objects. parse_selector splits a
 * token into a kind, a text, an optional index and field filters; find_all returns the matches in
 * order, and find_one returns a single one or null. The parsing tests need no world, while the
 * finding tests share a small fixture whose creation order and active states decide the expected
 * order.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/media/controls.h"
#include "sim/script_error.h"
#include "sim/selector.h"

namespace korvalin::sim {
namespace {

// Makes a bare word, in which #, @, /, : and [ ] have their special meaning. A Token with true is
// taken as a literal name.
Token word(const char* text) { return Token{text, false}; }

// The expected parts of one parsed selector; `filters` is only their number, not their content.
struct ParseCase {
    Token token;
    Selector::Kind kind;
    std::string text;
    std::optional<std::size_t> index;
    std::size_t filters;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.token.text; }

class ParseSelectorTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSelectorTest, ReadsKindTextIndexAndFilters) {
    const ParseCase& c = GetParam();
    const Selector s = parse_selector(c.token);
    EXPECT_EQ(s.kind, c.kind) << c.token.text;
    EXPECT_EQ(s.text, c.text) << c.token.text;
    EXPECT_EQ(s.index, c.index) << c.token.text;
    EXPECT_EQ(s.filters.size(), c.filters) << c.token.text;
}

// In a bare word a leading # means a tag, @ a component, a slash a path, and a final :n an index.
// So "@Slider[value=1][minValue=0]:1" has two filters and index 1. The literal tokens "Score:3"
// and "#Enemy" stay whole names, which is how such objects can be reached.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseSelectorTest,
    ::testing::Values(ParseCase{word("Tower"), Selector::Kind::Name, "Tower", std::nullopt, 0},
                      ParseCase{Token{"Tower 1", true}, Selector::Kind::Name, "Tower 1", std::nullopt, 0},
                      ParseCase{word("Tower 1:2"), Selector::Kind::Name, "Tower 1", 2, 0},
                      ParseCase{Token{"Score:3", true}, Selector::Kind::Name, "Score:3", std::nullopt, 0},
                      ParseCase{word("TurmGegner/GegnerTurm2"), Selector::Kind::Path, "TurmGegner/GegnerTurm2",
                                std::nullopt, 0},
                      ParseCase{word("#Enemy"), Selector::Kind::Tag, "Enemy", std::nullopt, 0},
                      ParseCase{word("#Enemy:1"), Selector::Kind::Tag, "Enemy", 1, 0},
                      ParseCase{Token{"#Enemy", true}, Selector::Kind::Name, "#Enemy", std::nullopt, 0},
                      ParseCase{word("@Slider"), Selector::Kind::Component, "Slider", std::nullopt, 0},
                      ParseCase{word("@Slider[value=1]"), Selector::Kind::Component, "Slider", std::nullopt, 1},
                      ParseCase{word("@Slider[value=1][minValue=0]:1"), Selector::Kind::Component, "Slider", 1, 2}));

// Covers a missing name after the sign, a filter without a value or closing bracket, and empty
// path parts at the start, end or middle. An empty literal name is refused as well.
TEST(ParseSelector, RefusesMalformedSelectors) {
    for (const char* bad : {"#", "@", "@Slider[value]", "@Slider[value=1", "/Root", "Root/", "A//B"})
        EXPECT_THROW(parse_selector(word(bad)), ScriptError) << bad;
    EXPECT_THROW(parse_selector(Token{"", true}), ScriptError);
}

// A small world: two "Tower" objects of which the first made is inactive,
// a path Root/Child, tags, and Text components.
class FindTest : public ::testing::Test {
protected:
    // Declared first because the world and the objects below are references into it; members are
    // initialised in this order.
    Engine engine{EngineConfig{}};
    World& world = engine.world();
    // Made before `awake`, so creation order alone would list it first and the active-first rule
    // is really tested.
    GameObject& sleeping = world.create("Tower");
    GameObject& awake = world.create("Tower");
    GameObject& root = world.create("Root");
    GameObject& child = world.create("Child", &root);
    // Has the same name as `child` but no parent, which separates a search by name from one by
    // path.
    GameObject& stray = world.create("Child");
    GameObject& label = world.create("Label");

    void SetUp() override {
        sleeping.set_active(false);
        sleeping.set_tag("Floor");
        awake.set_tag("Floor");
        // The label gets its Text before the child does, yet the child is expected first, so
        // matches do not follow the order in which components were added.
        engine.add_component<Text>(label).text = "Hello world";
        engine.add_component<Text>(child).text = "Other";
    }
    std::vector<GameObject*> all(const char* text) { return find_all(world, parse_selector(word(text))); }
    // Gives null when nothing matches; a malformed selector still throws.
    GameObject* one(const char* text) { return find_one(world, parse_selector(word(text))); }
};

// The index starts at 0 and counts in the sorted order, so "Tower:1" is the inactive tower
// although it was made first. An index past the last match gives null, not an error.
TEST_F(FindTest, ActiveMatchesComeBeforeInactiveOnes) {
    EXPECT_EQ(all("Tower"), (std::vector<GameObject*>{&awake, &sleeping}));
    EXPECT_EQ(one("Tower"), &awake);
    EXPECT_EQ(one("Tower:1"), &sleeping);
    EXPECT_EQ(one("Tower:2"), nullptr);
    EXPECT_EQ(all("#Floor"), (std::vector<GameObject*>{&awake, &sleeping}));
}

// A plain name matches at any depth, but a path names each step from a root down. "Tower/Child"
// finds nothing because neither tower has a child, even though objects called Child exist.
TEST_F(FindTest, APathStartsAtARoot) {
    EXPECT_EQ(all("Root/Child"), (std::vector<GameObject*>{&child}));
    EXPECT_EQ(all("Child"), (std::vector<GameObject*>{&child, &stray}));
    EXPECT_EQ(one("Child/Root"), nullptr);
    EXPECT_EQ(one("Tower/Child"), nullptr);
}

// A filter value may contain spaces. Through @Transform the object's own name and active state can
// be filtered, inactive objects included. No match gives null, while a field the component lacks
// throws, so a misspelt field is not taken for an absent object.
TEST_F(FindTest, ComponentsAndFieldFilters) {
    EXPECT_EQ(all("@Text"), (std::vector<GameObject*>{&child, &label}));
    EXPECT_EQ(find_one(world, parse_selector(word("@Text[text=Hello world]"))), &label);
    EXPECT_EQ(one("@Text[text=Nobody]"), nullptr);
    EXPECT_EQ(one("@Transform[name=Label]"), &label);
    EXPECT_EQ(all("@Transform[active=false]"), (std::vector<GameObject*>{&sleeping}));
    EXPECT_EQ(one("@Slider"), nullptr);
    EXPECT_THROW(one("@Text[size=3]"), ScriptError);  // Text has no such field
}

// The search must use the current name: if a name lookup missed the change, the old name would
// still find the label.
TEST_F(FindTest, RenamedObjectsAnswerToTheNewNameOnly) {
    label.set_name("Caption");
    EXPECT_EQ(one("Label"), nullptr);
    EXPECT_EQ(one("Caption"), &label);
}

}  // namespace
}  // namespace korvalin::sim
