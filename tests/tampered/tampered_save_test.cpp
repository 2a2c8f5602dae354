// The tampered-save generator: saves holding every key the game reads with
// values out of range, of the wrong type, huge texts, invalid UTF-8, or with
// keys missing. With each, every scene loads and runs, and a level plays to
// its end, with no crash (the tests run under ASan and UBSan), no error line
// and at most one warning per key in each scene run.
//
// The keys are not listed here: a first run of every scene and a level with
// an empty save records each key the components ask for, so keys that new
// components read are covered as soon as they are on the branch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/autoplay.h"
#include "game/game.h"
#include "platform/store/save_store.h"
#include "support/scratch_saves.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerScene = 90;
constexpr double kLevelLimit = 900;  // game seconds
constexpr int kLevel = 1;

// Warnings are counted per scene run: each scene that starts reads its keys
// afresh and may warn once about each.
struct Counts {
    int warnings = 0;
    int most_in_one_scene = 0;
    std::map<std::string, int> in_this_scene;  // each warning of the running scene, how often
    std::vector<std::string> repeated;         // warnings given twice within one scene run
    std::vector<std::string> errors;

    void next_scene() {
        for (const auto& [text, times] : in_this_scene)
            if (times > 1 && repeated.size() < 10)
                repeated.push_back(std::to_string(times) + "x " + text.substr(0, 160));
        int total = 0;
        for (const auto& entry : in_this_scene) total += entry.second;
        most_in_one_scene = std::max(most_in_one_scene, total);
        in_this_scene.clear();
    }
};

// A game on `saves` whose log lines are counted and not printed.
std::unique_ptr<Game> quiet_game(const fs::path& saves, Counts& counts) {
    auto game = std::make_unique<Game>(find_assets({}), saves, 20261225);
    game->engine().log().set_sink([&counts](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) {
            ++counts.warnings;
            ++counts.in_this_scene[std::string(text)];
        }
        if (level == LogLevel::Error) counts.errors.emplace_back(text);
    });
    return game;
}

// Every scene of the game for a while, then the level with the autoplay.
LevelOutcome play_everything(Game& game, Counts& counts) {
    Engine& engine = game.engine();
    const std::vector<std::string> scenes = engine.assets().scene_order();
    for (const std::string& scene : scenes) {
        engine.scenes().load_now(scene);
        for (int frame = 0; frame < kFramesPerScene; ++frame) engine.frame(1.0f / 60.0f);
        counts.next_scene();
    }
    const LevelOutcome outcome = play_level(engine, kLevel, kLevelLimit);
    counts.next_scene();
    return outcome;
}

// The keys the game asks for, with the type each was written with on a first run.
struct Catalog {
    std::set<std::string> keys;
    std::map<std::string, StoredType> types;
};

const Catalog& catalog() {
    static const Catalog found = [] {
        Catalog c;
        const test::ScratchSaves saves("korvalin-catalog");
        Counts counts;
        auto game = quiet_game(saves.path(), counts);
        game->store().set_key_observer([&c](std::string_view key) { c.keys.emplace(key); });
        play_everything(*game, counts);
        game->store().set_key_observer({});
        for (const std::string& key : c.keys)
            if (const auto type = game->store().TypeOf(key)) c.types[key] = *type;
        return c;
    }();
    return found;
}

// How each key is tampered with.
struct Tamper {
    const char* name;
    void (*write)(SaveStore& store, const std::string& key, const std::optional<StoredType>& own);
};

StoredType other_type(const std::optional<StoredType>& own) {
    return own == StoredType::Text ? StoredType::Int : StoredType::Text;
}

void write_as(SaveStore& store, const std::string& key, StoredType type) {
    switch (type) {
        case StoredType::Int: store.WriteInt(key, 123456789); break;
        case StoredType::Float: store.WriteFloat(key, 1e30f); break;
        case StoredType::Bool: store.WriteBool(key, true); break;
        case StoredType::Text: store.WriteText(key, "viel"); break;
    }
}

// The same extreme of its own type for every key (int for keys no run wrote).
template <std::int32_t I, int FloatKind>
void extreme(SaveStore& store, const std::string& key, const std::optional<StoredType>& own) {
    const float floats[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::max(), -1.0f};
    switch (own.value_or(StoredType::Int)) {
        case StoredType::Int: store.WriteInt(key, I); break;
        case StoredType::Float: store.WriteFloat(key, floats[FloatKind]); break;
        case StoredType::Bool: store.WriteBool(key, I != 0); break;
        case StoredType::Text: store.WriteText(key, std::to_string(I)); break;
    }
}

const Tamper kTampers[] = {
    {"LargestInts", extreme<std::numeric_limits<std::int32_t>::max(), 0>},
    {"SmallestInts", extreme<std::numeric_limits<std::int32_t>::min(), 1>},
    {"MinusOne", extreme<-1, 3>},
    {"HugeFloats", extreme<1000000, 2>},
    {"WrongTypes", [](SaveStore& store, const std::string& key,
                      const std::optional<StoredType>& own) { write_as(store, key, other_type(own)); }},
    {"HugeTexts",
     [](SaveStore& store, const std::string& key, const std::optional<StoredType>& own) {
         if (own == StoredType::Text) store.WriteText(key, std::string(1 << 20, 'W'));
         else write_as(store, key, StoredType::Text);
     }},
    {"InvalidUtf8",
     [](SaveStore& store, const std::string& key, const std::optional<StoredType>&) {
         store.WriteText(key, "\xC3\x28\xFF\xFE\xED\xA0\x80 Turm \x80");
     }},
    // Every other key missing from a save that holds plain values.
    {"MissingKeys",
     [](SaveStore& store, const std::string& key, const std::optional<StoredType>& own) {
         if (std::hash<std::string>{}(key) % 2 == 0) return;
         if (own) write_as(store, key, *own);
     }},
};

class TamperedSave : public ::testing::TestWithParam<Tamper> {};

TEST_P(TamperedSave, EverySceneLoadsAndALevelPlaysToItsEnd) {
    const Catalog& keys = catalog();
    ASSERT_GT(keys.keys.size(), 40u) << "the first run should ask for most of the catalog";
    const test::ScratchSaves saves("korvalin-tampered");
    {
        Log quiet;
        quiet.set_echo(false);
        SaveStore store(saves.path(), quiet);
        for (const std::string& key : keys.keys) {
            const auto own = keys.types.find(key);
            GetParam().write(store, key, own != keys.types.end() ? std::optional(own->second) : std::nullopt);
        }
    }
    Counts counts;
    auto game = quiet_game(saves.path(), counts);
    const LevelOutcome outcome = play_everything(*game, counts);
    EXPECT_TRUE(outcome.ended) << "level " << kLevel << " did not end within " << kLevelLimit << " s";
    for (const std::string& error : counts.errors) ADD_FAILURE() << "error in the log: " << error;
    for (const std::string& warning : counts.repeated) ADD_FAILURE() << "a warning repeated in one scene: " << warning;
    EXPECT_LE(counts.most_in_one_scene, static_cast<int>(keys.keys.size()))
        << "more warnings in one scene than there are keys (" << keys.keys.size() << ")";
    RecordProperty("keys", static_cast<int>(keys.keys.size()));
    RecordProperty("warnings", counts.warnings);
    std::printf("%s: %zu keys, %d warnings over %zu scene runs (at most %d in one), level %s after %.1f s\n",
                GetParam().name, keys.keys.size(), counts.warnings, game->engine().assets().scene_order().size() + 1,
                counts.most_in_one_scene, outcome.won ? "won" : "lost", outcome.seconds);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TamperedSave, ::testing::ValuesIn(kTampers),
                         [](const ::testing::TestParamInfo<Tamper>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace korvalin
