// The damage sweep: single-byte changes and truncations of a small real save.
// Each damaged file either reads back exactly, or is detected: moved aside
// untouched, the copy of the last clean exit restored, one warning. A value
// that silently reads differently fails the sweep.
//
// Every byte offset gets two changes: one of bit 0 flipped, bit 7 flipped or
// the byte inverted (taking turns by offset), and one seeded random other
// value; with KORVALIN_FULL_DAMAGE_SWEEP=1 in the environment every offset
// gets all four. Every shorter length is tried. The offsets are split into
// shards that CTest runs side by side.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/store/save_store.h"
#include "store/store_test_support.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using store_test::CapturedLog;
using store_test::ScratchDir;

constexpr int kShards = 8;

// A save as a player has it after a few levels.
const std::map<std::string, StoredValue>& real_save() {
    static const std::map<std::string, StoredValue> values = [] {
        std::map<std::string, StoredValue> v;
        const auto i = [&v](const std::string& key, std::int32_t n) {
            v[key] = StoredValue(std::in_place_type<std::int32_t>, n);
        };
        const auto f = [&v](const std::string& key, float x) {
            v[key] = StoredValue(std::in_place_type<FloatBits>, FloatBits{std::bit_cast<std::uint32_t>(x)});
        };
        i("Coin", 777);
        i("Star", 14);
        i("Level", 6);
        for (int level = 1; level <= 6; ++level) i("Stars" + std::to_string(level), 1 + level % 3);
        i("Etagen", 2);
        for (int floor = 0; floor <= 2; ++floor) {
            i("Upgrade" + std::to_string(floor), floor + 1);
            i("Waffe" + std::to_string(floor), floor + 2);
            f("Fillamount1" + std::to_string(floor), 0.2f * static_cast<float>(floor));
            f("Shoottime" + std::to_string(floor), 0.9f);
        }
        i("Character", 3);
        i("B1C", 2);
        i("B3C", 1);
        i("ItemSelected1", 0);
        i("ItemSelected2", 1);
        i("ItemSelected3", 10);
        f("Volume", 0.5f);
        f("MusicVol", 0.25f);
        v["Tutorial"] = StoredValue(std::in_place_type<bool>, true);
        v["CoinsAnfang"] = StoredValue(std::in_place_type<bool>, true);
        v["Name"] = StoredValue(std::in_place_type<std::string>, "Kara Größe");
        return v;
    }();
    return values;
}

// What the sweep saw, for the figures and the failure message.
struct Tally {
    int exact = 0;
    int detected = 0;
    std::vector<std::string> silent;  // the cases that must not happen
};

class DamageSweep : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        {
            Log quiet;
            quiet.set_echo(false);
            SaveStore store(made.path(), quiet);
            for (const auto& [key, value] : real_save()) {
                std::visit(
                    // An init-capture: clang 14 cannot capture a structured binding itself.
                    [&store, &name = key](const auto& x) {
                        using T = std::decay_t<decltype(x)>;
                        if constexpr (std::is_same_v<T, std::int32_t>) store.WriteInt(name, x);
                        else if constexpr (std::is_same_v<T, FloatBits>)
                            store.WriteFloat(name, std::bit_cast<float>(x.bits));
                        else if constexpr (std::is_same_v<T, bool>) store.WriteBool(name, x);
                        else store.WriteText(name, x);
                    },
                    value);
            }
        }
        // The log left beside the file holds nothing after a clean exit.
        fs::remove(made.path() / "Saves.sqlite-wal");
        for (const auto& entry : fs::directory_iterator(made.path()))
            originals[entry.path().filename().string()] = store_test::read_bytes(entry.path());
        ASSERT_TRUE(originals.contains("Saves.sqlite.last-good"));
        save = originals.at("Saves.sqlite");
    }

    // Puts the clean-exit state back with `damaged` as the save file, opens the
    // store and sorts the outcome.
    void check(const std::string& damaged, const std::string& what, Tally& tally) {
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
        for (const auto& [name, bytes] : originals) store_test::write_bytes(dir.path() / name, bytes);
        store_test::write_bytes(dir.path() / "Saves.sqlite", damaged);
        CapturedLog log;
        bool same = true;
        {
            const SaveStore store(dir.path(), log.log());
            for (const auto& [key, value] : real_save()) {
                if (!store.Exists(key) || store.TypeOf(key) != type_of(value)) {
                    same = false;
                    continue;
                }
                switch (type_of(value)) {
                    case StoredType::Int: same = same && store.ReadInt(key) == std::get<std::int32_t>(value); break;
                    case StoredType::Float:
                        same = same &&
                               std::bit_cast<std::uint32_t>(store.ReadFloat(key)) == std::get<FloatBits>(value).bits;
                        break;
                    case StoredType::Bool: same = same && store.ReadBool(key) == std::get<bool>(value); break;
                    case StoredType::Text: same = same && store.ReadText(key) == std::get<std::string>(value); break;
                }
            }
        }
        const auto moved = store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken-");
        const bool kept_aside = !moved.empty() && store_test::read_bytes(moved.front()) == damaged;
        if (same && log.all().empty() && moved.empty()) {
            ++tally.exact;
        } else if (same && kept_aside && log.warnings() == 1 && log.errors() == 0 &&
                   log.all().find("restored the saves kept at the last clean exit") != std::string::npos) {
            ++tally.detected;
        } else {
            tally.silent.push_back(what + (same ? " (values kept) " : " (values differ) ") + log.all());
        }
    }

    ScratchDir made;
    ScratchDir dir;
    std::map<std::string, std::string> originals;
    std::string save;
};

TEST_P(DamageSweep, EveryChangeReadsBackExactlyOrIsDetected) {
    const int shard = GetParam();
    const char* full_setting = std::getenv("KORVALIN_FULL_DAMAGE_SWEEP");
    const bool full = full_setting != nullptr && std::string(full_setting) == "1";
    std::mt19937 random(static_cast<std::uint32_t>(20261225 + shard));
    Tally tally;
    int cases = 0;
    for (std::size_t at = static_cast<std::size_t>(shard); at < save.size(); at += kShards) {
        const auto original = static_cast<unsigned char>(save[at]);
        std::uniform_int_distribution<int> other(1, 255);
        const int turn = std::array{0x01, 0x80, 0xFF}[at % 3];
        const std::vector<int> changes = full ? std::vector<int>{0x01, 0x80, 0xFF, other(random)}
                                              : std::vector<int>{turn, other(random)};
        for (const int change : changes) {
            std::string damaged = save;
            damaged[at] = static_cast<char>(original ^ change);
            check(damaged, "byte " + std::to_string(at) + " ^ " + std::to_string(change), tally);
            ++cases;
        }
        check(save.substr(0, at), "cut to " + std::to_string(at) + " bytes", tally);
        ++cases;
        if (tally.silent.size() > 5) break;
    }
    for (const std::string& problem : tally.silent) ADD_FAILURE() << problem;
    EXPECT_EQ(tally.exact + tally.detected, cases);
    std::printf("shard %d of a %zu-byte save: %d cases, %d read back exactly, %d detected and restored\n", shard,
                save.size(), cases, tally.exact, tally.detected);
    RecordProperty("cases", cases);
    RecordProperty("exact", tally.exact);
    RecordProperty("detected", tally.detected);
}

INSTANTIATE_TEST_SUITE_P(Shards, DamageSweep, ::testing::Range(0, kShards));

}  // namespace
}  // namespace korvalin
