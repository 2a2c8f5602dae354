// Every weapon kind on the builder page: its price at the boundary (one coin
// short buys nothing, the exact price leaves nothing), the stat panel's
// header and colour, the bar divisor, and the base values that previewing,
// buying and mounting each save or show.
#include <gtest/gtest.h>

#include <string>

#include "builder/spawn.h"
#include "game/game.h"
#include "platform/media/controls.h"
#include "progress/keys.h"
#include "support/log_errors.h"
#include "support/lookups.h"
#include "support/scratch_saves.h"

namespace korvalin {
namespace {

using test::find_component;
using test::find_object;

struct Base {
    float s1, s2, s3;
};
struct KindRow {
    int kind;
    int price;
    const char* header;
    Color colour;
    const char* picture;  // the stat panel's group picture
    float divisor;
    Base preview, buy, mount;
};

constexpr Color kRed{219, 34, 41, 255}, kYellow{246, 238, 39, 255}, kBlue{39, 203, 244, 255}, kGreen{51, 217, 39, 255};

// A table: one row per line, laid out by hand.
// clang-format off
const KindRow kKinds[] = {
    {1, 50, "Explosion", kRed, "Explosion", 5, {0.1f, 0.05f, 0.1f}, {0.1f, 0.05f, 0.1f}, {0.1f, 0.05f, 0.1f}},
    {2, 150, "Electricity", kYellow, "Elektrizitaet", 4.5f, {0.15f, 0.1f, 0}, {0.15f, 0.1f, 0}, {0.15f, 0.1f, 0}},
    {3, 250, "Explosion", kRed, "Explosion", 4, {0.25f, 0.15f, 0.2f}, {0.25f, 0.15f, 0.2f}, {0.25f, 0.15f, 0.2f}},
    {4, 350, "Explosion", kRed, "Explosion", 3.5f, {0.2f, 0.25f, 0}, {0.2f, 0.25f, 0}, {0.15f, 0.25f, 0}},
    {5, 500, "Freeze", kBlue, "Frost", 3.5f, {0.33f, 0.4f, 0.3f}, {0.33f, 0.4f, 0.3f}, {0.33f, 0.45f, 0.3f}},
    {6, 750, "Poison", kGreen, "Gift", 3, {0.5f, 0.55f, 0.6f}, {0.5f, 0.6f, 0.6f}, {0.5f, 0.6f, 0.6f}},
    {7, 1000, "Electricity", kYellow, "Elektrizitaet", 3, {0.7f, 0.75f, 0.66f}, {0.7f, 0.75f, 0.66f}, {0.7f, 0.75f, 0.66f}},
    {8, 1275, "Freeze", kBlue, "Frost", 2.5f, {0.9f, 0.85f, 0.9f}, {0.9f, 0.85f, 0.9f}, {0.9f, 0.85f, 0.9f}},
};
// clang-format on

class WeaponTable : public ::testing::TestWithParam<KindRow> {
protected:
    test::ScratchSaves saves{"korvalin-weapon-table"};
    Game game{KORVALIN_GAME_ASSETS, saves.path(), 5};

    WeaponTable() { game.engine().log().set_echo(false); }
    void TearDown() override { log_errors.check(game.engine().log()); }
    test::LogErrorCheck log_errors;

    void load(int coins, float fill) {
        SaveStore& s = game.store();
        s.WriteInt(keys::Coin, coins);
        // Bought fills of the ground floor, so that the divisor shows in the bars.
        s.WriteFloat(keys::Fillamount1(0), fill);
        s.WriteFloat(keys::Fillamount2(0), fill);
        s.WriteFloat(keys::Fillamount3(0), fill);
        game.engine().scenes().load_now("Builder");
        for (int i = 0; i < 30; ++i) game.engine().frame(1.0 / 60);
    }
    Spawn& ground() { return find_component<Spawn>(game.engine(), "TurmSeite/Turm/Slot0"); }
    GameObject& find(const std::string& path) { return find_object(game.engine(), path); }
    float bar(int n) {
        return find_component<Slider>(game.engine(), "TurmSeite/Panel/Werte/Zeile" + std::to_string(n) + "/Balken")
            .value;
    }
    float stored(const std::string& key) { return game.store().ReadFloat(key); }
    void expect_bars(const Base& base, float d, float fill) {
        EXPECT_NEAR(bar(1), base.s1 + fill / d, 1e-5f);
        EXPECT_NEAR(bar(2), base.s2 + fill / d, 1e-5f);
        EXPECT_NEAR(bar(3), base.s3 + fill / d, 1e-5f);
    }
    void expect_saved(const Base& base) {
        EXPECT_FLOAT_EQ(stored(keys::WaffeStats1(0)), base.s1);
        EXPECT_FLOAT_EQ(stored(keys::WaffeStats2(0)), base.s2);
        EXPECT_FLOAT_EQ(stored(keys::WaffeStats3(0)), base.s3);
    }
};

TEST_P(WeaponTable, PriceHeaderDivisorAndBaseValues) {
    const KindRow& k = GetParam();
    const float fill = 0.6f;
    load(k.price - 1, fill);
    Spawn& slot = ground();

    slot.Waffe_(k.kind);  // preview: shown, nothing saved
    EXPECT_EQ(find("TurmSeite/Panel/Werte/Kopf/Name").get<Text>()->text, k.header);
    EXPECT_EQ(find("TurmSeite/Panel/Werte/Kopf/Name").get<Text>()->color, k.colour);
    EXPECT_EQ(find("TurmSeite/Panel/Werte/Rahmen").get<Image>()->color, k.colour);
    EXPECT_TRUE(find("TurmSeite/Panel/Werte/Kopf/Bild/" + std::string(k.picture)).active_self());
    expect_bars(k.preview, k.divisor, fill);
    EXPECT_FALSE(game.store().Exists(keys::WaffeStats1(0)));

    if (k.kind != 1) {          // kind 1 comes mounted on the ground floor
        slot.BuyWaffe(k.kind);  // one coin short
        EXPECT_EQ(game.store().ReadInt(keys::Waffe(0)), 1);
        EXPECT_EQ(game.store().ReadInt(keys::Coin), k.price - 1);
        game.store().WriteInt(keys::Coin, k.price);
        slot.BuyWaffe(k.kind);
        EXPECT_EQ(game.store().ReadInt(keys::Coin), 0);
        EXPECT_EQ(game.store().ReadInt(keys::Waffe(0)), k.kind);
        EXPECT_EQ(game.store().ReadInt(keys::WaffeBuy(k.kind, 0)), 1);
        EXPECT_EQ(game.store().ReadInt(keys::WaffeBuy(1, 0)), 2);
        expect_saved(k.buy);
        expect_bars(k.buy, k.divisor, fill);
        slot.SelectWaffe(1);
    }
    slot.SelectWaffe(k.kind);  // mounting is free
    EXPECT_EQ(game.store().ReadInt(keys::Waffe(0)), k.kind);
    expect_saved(k.mount);
    expect_bars(k.mount, k.divisor, fill);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WeaponTable, ::testing::ValuesIn(kKinds),
                         [](const auto& p) { return "Kind" + std::to_string(p.param.kind); });

}  // namespace
}  // namespace korvalin
