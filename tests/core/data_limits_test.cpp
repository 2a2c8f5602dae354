// Hostile data files are refused within bounds: nesting is stopped while the
// JSON is read (not by the stack running out), copies of templates cannot
// multiply into millions of objects, and error messages quote only a short
// excerpt of what they refuse.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/probe.h"
#include "platform/core/data_json.h"
#include "platform/core/json_limits.h"
#include "support/scratch_saves.h"

namespace korvalin::test {
namespace {

namespace fs = std::filesystem;

// An asset folder of its own, with the files a case writes into it.
class DataLimits : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root.path() / "scenes");
        fs::create_directories(root.path() / "templates");
    }
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(root.path() / relative, std::ios::binary) << text;
    }
    // Loads the scene and returns the error; fails the test when it loads.
    std::string refusal(Engine& engine, const std::string& scene) {
        try {
            engine.scenes().load_now(scene);
        } catch (const LoadError& e) {
            EXPECT_EQ(engine.world().size(), 0u);
            return e.what();
        }
        ADD_FAILURE() << "scene " << scene << " was accepted";
        return {};
    }

    ScratchSaves root{"korvalin-data-limits"};
};

TEST_F(DataLimits, DeeplyNestedListsAreRefusedWhileParsingWithAShortMessage) {
    // 70,000 nested lists in a field: about 140 KB.
    const std::string deep = std::string(70000, '[') + std::string(70000, ']');
    write("scenes/deep.json",
          R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": )" + deep + "}]}]}");
    Engine engine(probe_config(root.path().string()));
    engine.log().set_echo(false);
    const std::string what = refusal(engine, "deep");
    EXPECT_NE(what.find("deep.json: not valid JSON: lists and objects nest deeper than 256 levels"), std::string::npos)
        << what.substr(0, 300);
    EXPECT_LT(what.size(), 1000u);
}

TEST_F(DataLimits, AZeroByteEndsNoFileEarly) {
    // A reader that takes a zero byte for the end of the text would accept
    // the first scene and never see what follows.
    write("scenes/zero.json", std::string(R"({"objects": []})") + '\0' + R"({"objects": 7})");
    Engine engine(probe_config(root.path().string()));
    engine.log().set_echo(false);
    const std::string what = refusal(engine, "zero");
    EXPECT_NE(what.find("zero.json: not valid JSON: line 1, column 16"), std::string::npos) << what;
}

TEST_F(DataLimits, ARefusedHugeValueIsQuotedAsAnExcerpt) {
    // 50,000 nested lists are within nothing the fields take; the message
    // must not carry the whole value, nor a huge text or key.
    const std::string lists = std::string(200, '[') + std::string(200, ']');
    std::string wide = "[";
    for (int i = 0; i < 20000; ++i) wide += std::to_string(i) + ",";
    wide += "0]";
    const std::string long_key(100000, 'k');
    for (const auto& [name, body] : {std::pair<std::string, std::string>{"lists", R"("label": )" + lists},
                                     {"wide", R"("label": )" + wide},
                                     {"key", "\"" + long_key + "\": 1"},
                                     {"text", R"("value": ")" + std::string(100000, 'x') + "\""}}) {
        SCOPED_TRACE(name);
        write("scenes/" + name + ".json",
              R"({"objects": [{"name": "A", "components": [{"type": "Probe", )" + body + "}]}]}");
        Engine engine(probe_config(root.path().string()));
        engine.log().set_echo(false);
        const std::string what = refusal(engine, name);
        EXPECT_NE(what.find(name + ".json: A: "), std::string::npos) << what.substr(0, 300);
        EXPECT_LT(what.size(), 2000u) << what.substr(0, 300);
    }
}

TEST_F(DataLimits, TemplatesThatMultiplyAreRefusedWithFilePathAndCount) {
    // t1 holds eight copies of t2, which holds eight of t3 ... : 8^8 objects.
    for (int level = 1; level <= 8; ++level) {
        std::string children;
        for (int copy = 0; copy < 8; ++copy)
            children += std::string(copy ? "," : "") + R"({"name": "C)" + std::to_string(copy) +
                        R"(", "template": "t)" + std::to_string(level + 1) + "\"}";
        write("templates/t" + std::to_string(level) + ".json",
              R"({"name": "T)" + std::to_string(level) + R"(", "children": [)" + children + "]}");
    }
    write("templates/t9.json", R"({"name": "T9"})");
    write("scenes/boom.json", R"({"objects": [{"name": "Boom", "template": "t1"}]})");
    Engine engine(probe_config(root.path().string()));
    engine.log().set_echo(false);
    const std::string what = refusal(engine, "boom");
    EXPECT_NE(what.find("boom.json: Boom: template \"t1\" cannot be used"), std::string::npos) << what;
    EXPECT_NE(what.find("the file builds more than 20000 objects"), std::string::npos) << what;
    EXPECT_NE(what.find(".json: T"), std::string::npos) << "the file and path where the bound was passed: " << what;
    EXPECT_LT(what.size(), 4000u);
}

TEST_F(DataLimits, ManyPlainObjectsPastTheBoundAreRefused) {
    std::string objects;
    for (int i = 0; i <= 20000; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + "\"}";
    write("scenes/crowd.json", R"({"objects": [)" + objects + "]}");
    Engine engine(probe_config(root.path().string()));
    engine.log().set_echo(false);
    const std::string what = refusal(engine, "crowd");
    EXPECT_NE(what.find("crowd.json: (scene root): the file builds more than 20000 objects (20001 so far)"),
              std::string::npos)
        << what;
}

// Both trees (the data files' and the tables') get the number as written:
// the nearest double, a whole number as a whole number while it fits 64 bits.
TEST(JsonNumbers, AreReadAsWrittenIntoBothTrees) {
    struct Case {
        const char* text;
        double value;
        bool whole;
    };
    for (const Case& c : {Case{"10.350000000000001", 10.350000000000001, false}, Case{"0.075", 0.075, false},
                          Case{"-98.719000000000051", -98.719000000000051, false},
                          Case{"0.00000000000000000000000000000000000000000000000000", 0.0, false},
                          Case{"0.0000000000000000000000000000000000000000000545483111", 5.45483111e-44, false},
                          Case{"1e-310", 1e-310, false}, Case{"-0", 0.0, true}, Case{"7", 7.0, true},
                          Case{"-9223372036854775808", -9223372036854775808.0, true},
                          Case{"18446744073709551615", 18446744073709551615.0, true},
                          Case{"18446744073709551616", 18446744073709551616.0, false}}) {
        SCOPED_TRACE(c.text);
        const std::string list = std::string("[") + c.text + "]";
        const nlohmann::json table = parse_json_bounded(list);
        EXPECT_EQ(table[0].get<double>(), c.value);
        EXPECT_EQ(table[0].is_number_integer(), c.whole);
        const rapidjson::Document data = parse_data_json(list);
        EXPECT_EQ(data[0].GetDouble(), c.value);
        EXPECT_EQ(data[0].IsInt64() || data[0].IsUint64(), c.whole);
    }
    for (const char* text : {"[1e400]", "[-1e400]", "[1e-400]", "[1e999999999999]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_json_bounded(text), JsonError);
        EXPECT_THROW(parse_data_json(text), JsonError);
    }
}

TEST(QuoteExcerpt, CutsLongTextAndShowsControlAndInvalidBytes) {
    EXPECT_EQ(quote_excerpt("Größe"), "Größe");
    EXPECT_EQ(quote_excerpt("a\nb\x01"), "a\\x0Ab\\x01");
    EXPECT_EQ(quote_excerpt("\xC3(\xFF"), "\\xC3(\\xFF");
    const std::string cut = quote_excerpt(std::string(100000, 'x'));
    EXPECT_EQ(cut, std::string(kMaxQuoteBytes, 'x') + "… (100000 bytes)");
}

}  // namespace
}  // namespace korvalin::test
