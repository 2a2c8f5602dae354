// Items in the match: the level's item bar, each use played on both devices.
// An item aimed at the opponent is shown over his copy on the user's device
// and acts on his own floor on his device, which decides the damage; Heal and
// Shield act on the own floor and are shown on the other device's copy. Bad
// item messages play nothing and change no tower.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/items_level.h"
#include "battle/tags.h"
#include "multiplayer/match_items.h"
#include "multiplayer/match_weapons.h"
#include "multiplayer/tower_sync.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

class MatchItemsTest : public TwoGames {
protected:
    void SetUp() override {
        for (Copy* copy : {&a, &b}) copy->store().WriteInt("Etagen", 1);
        // A's loadout: Lightning, Heal, Tornado, Freeze; a lightning upgrade bought twice.
        a.store().WriteInt("ItemSelected1", itemsLevel::kLightning);
        a.store().WriteInt("ItemSelected2", itemsLevel::kHeal);
        a.store().WriteInt("ItemSelected3", itemsLevel::kTornado);
        a.store().WriteInt("ItemSelected4", itemsLevel::kFreeze);
        a.store().WriteFloat("Item8Upgrade", 0.4f);
        b.store().WriteInt("ItemSelected1", itemsLevel::kGeschenk);
        enter_match("items");
        ASSERT_TRUE(until([&] { return a.has("GegnerTurm2") && b.has("GegnerTurm2"); })) << "the copies were not built";
    }
    itemsLevel& bar(Copy& copy) { return copy.component<itemsLevel>("Canvas/ItemBar"); }
    MatchItems& items(Copy& copy) { return copy.component<MatchItems>("Canvas/ItemBar"); }
    static float life(Copy& copy, const std::string& floor) { return copy.find(floor).get<Health>()->Leben; }
    // The item objects of `tag` on this device.
    static std::vector<GameObject*> tagged(Copy& copy, std::string_view tag) {
        return copy.engine().world().find_all_with_tag(tag);
    }
};

TEST_F(MatchItemsTest, AnItemAimedAtTheOpponentActsOnHisFloorOnBothDevices) {
    EXPECT_EQ(bar(a).item_in_slot(1), itemsLevel::kLightning) << "the bar holds the saved loadout";
    const float before = life(b, "Tower 2");
    bar(a).Item1();
    bar(a).GegnerTurmAuswaehlen("GegnerTurm2");
    EXPECT_EQ(items(a).uses_sent(), 1);
    EXPECT_FALSE(bar(a).Auswaehlen) << "the bar closes after the use";
    // On A it is shown over the copy of B's floor, which takes no damage.
    ASSERT_EQ(tagged(a, tags::Lightning).size(), 1u);
    EXPECT_EQ(tagged(a, tags::Lightning)[0]->position().x, a.find("GegnerTurm2").position().x);
    // On B it strikes B's own floor, with A's upgrade: 0.4 x 20 + 10 = 18,
    // and 3 more if the strike also sets the floor on fire.
    ASSERT_TRUE(until([&] { return items(b).uses_played() == 1; })) << "the use did not reach B";
    ASSERT_EQ(tagged(b, tags::Lightning).size(), 1u);
    EXPECT_EQ(tagged(b, tags::Lightning)[0]->position().x, b.find("Tower 2").position().x);
    ASSERT_TRUE(until([&] { return life(b, "Tower 2") < before; })) << "B's floor took no damage";
    const float taken = before - life(b, "Tower 2");
    EXPECT_TRUE(std::abs(taken - 18) < 0.01f || std::abs(taken - 21) < 0.01f) << taken;
    EXPECT_FLOAT_EQ(life(b, "Tower 1"), b.find("Tower 1").get<Health>()->Leben_) << "only the floor aimed at";

    // A tornado flies from the middle to B's tower (on the right) on both
    // devices; on B it sweeps B's ground floor: 26.5 without A's upgrade.
    const float ground = life(b, "Tower 1");
    bar(a).Auswaehlen = true;  // past the cooldown
    bar(a).Item3();
    ASSERT_TRUE(until([&] { return items(b).uses_played() == 2; }));
    for (Copy* copy : {&a, &b}) ASSERT_EQ(tagged(*copy, tags::Tornado).size(), 1u);
    const ObjectRef on_a = tagged(a, tags::Tornado)[0]->ref();
    frames(20);
    ASSERT_TRUE(on_a);
    EXPECT_GT(on_a->position().x, 0) << "it flies toward the right tower";
    ASSERT_TRUE(until([&] { return life(b, "Tower 1") < ground; })) << "the tornado never reached B's floor";
    EXPECT_FLOAT_EQ(ground - life(b, "Tower 1"), 26.5f);

    // Brought down to one hit, B's floor falls to the next lightning, on both devices.
    b.find("Tower 2").get<Health>()->Leben = 1;
    bar(a).Auswaehlen = true;
    bar(a).Item1();
    bar(a).GegnerTurmAuswaehlen("GegnerTurm2");
    ASSERT_TRUE(until([&] { return !b.has("Tower 2") && !a.has("GegnerTurm2"); }))
        << "the floor did not fall on both devices";
    EXPECT_EQ(items(b).dropped(), 0);
}

TEST_F(MatchItemsTest, HealActsOnTheOwnFloorAndShowsOnTheOtherCopy) {
    Health& own = *a.find("Tower 1").get<Health>();
    own.Leben = 20;
    bar(a).Item2();
    bar(a).GegnerTurmAuswaehlen("GegnerTurm1");  // Heal is for an own floor
    EXPECT_EQ(items(a).uses_sent(), 0);
    bar(a).MeinTurmAuswaehlen("Tower 1");
    EXPECT_EQ(items(a).uses_sent(), 1);
    ASSERT_TRUE(until([&] { return own.Leben > 20; })) << "A's own floor was not healed";
    // B shows it on its copy of A's floor, attached to it.
    ASSERT_TRUE(until([&] { return items(b).uses_played() == 1; }));
    ASSERT_EQ(tagged(b, tags::Heal).size(), 1u);
    EXPECT_EQ(tagged(b, tags::Heal)[0]->parent(), &b.find("GegnerTurm1"));
    EXPECT_FLOAT_EQ(life(b, "Tower 1"), b.find("Tower 1").get<Health>()->Leben_);
}

TEST_F(MatchItemsTest, AFreezeOnTheOpponentsFloorHoldsItsWeaponThere) {
    // B's ground floor fires at A's.
    b.component<TapArea>("Turm2/Platz0/Tap").Tap();
    b.component<TapArea>("Turm1/Platz0/Tap").Tap();
    auto& b_weapons = b.component<MatchWeapons>("Match");
    ASSERT_TRUE(until([&] { return b_weapons.shots_sent() >= 1; }));
    bar(a).Item4();
    bar(a).GegnerTurmAuswaehlen("GegnerTurm1");
    ASSERT_TRUE(until([&] { return items(b).uses_played() == 1; }));
    frames(2);
    const int held = b_weapons.shots_sent();
    frames(120);
    EXPECT_EQ(b_weapons.shots_sent(), held) << "the frozen weapon fired";
    ASSERT_TRUE(until([&] { return b_weapons.shots_sent() > held; }, 30)) << "it never fired again after the freeze";
}

TEST_F(MatchItemsTest, AGiftFromTheRightIsThrownRaisedTowardTheLeftOnBothDevices) {
    // The aiming part points at the floor, raised by 15 degrees: for a
    // throw to the left that is 15 degrees less than the straight line.
    const auto raised_toward = [](Copy& copy, const std::string& floor) {
        const GameObject* aim = copy.find("GeschenkItem").find_child("Winkel");
        const Vec3 from = aim->position(), to = copy.find(floor).position();
        const float straight = std::atan2(to.y - from.y, to.x - from.x) * 57.29578f;
        return std::remainder(aim->rotation() - (straight - 15), 360.0f);
    };
    bar(b).Item1();
    bar(b).GegnerTurmAuswaehlen("GegnerTurm1");
    ASSERT_EQ(items(b).uses_sent(), 1);
    EXPECT_NEAR(raised_toward(b, "GegnerTurm1"), 0, 0.01f);
    EXPECT_GT(b.find("GeschenkItem").position().x, 0) << "thrown from B's top piece, on the right";
    ASSERT_TRUE(until([&] { return items(a).uses_played() == 1; }));
    EXPECT_NEAR(raised_toward(a, "Tower 1"), 0, 0.5f) << "the floors may have settled a little since the throw";
    EXPECT_GT(a.find("GeschenkItem").position().x, 0) << "thrown from the copy's top piece";
}

// A comet shower is centred over the target tower by its drop places; a
// place that no longer exists counts neither in the sum nor in the division.
TEST_F(MatchItemsTest, AShowerIsCentredOnTheDropPlacesThatStillExist) {
    World& world = a.engine().world();
    const auto at = [&](const char* name, float x) {
        GameObject& o = world.create(name);
        o.set_position({x, 0, 0});
        return o.ref();
    };
    std::vector<ObjectRef> points{at("Drop1", -2), at("Drop2", 4), at("Drop3", 10)};
    EXPECT_FLOAT_EQ(MatchItems::centre_of_live(points).value_or(-99), 4);
    world.destroy(*points[2].get());
    world.flush_destroyed();
    EXPECT_FLOAT_EQ(MatchItems::centre_of_live(points).value_or(-99), 1) << "the gone place is not counted";
    points.push_back(ObjectRef{});
    EXPECT_FLOAT_EQ(MatchItems::centre_of_live(points).value_or(-99), 1) << "nor is an empty one";
    world.destroy(*points[0].get());
    world.destroy(*points[1].get());
    world.flush_destroyed();
    EXPECT_FALSE(MatchItems::centre_of_live(points)) << "no place left: the shower stays where it is";
}

TEST_F(MatchItemsTest, BadItemUsesPlayNothingAndChangeNoTower) {
    const net::ObjectId b_tower = b.component<TowerSync>("Match").own_tower();
    ASSERT_NE(b_tower, 0u);
    using Use = MatchItems::Use;
    const auto send = [&](const std::vector<std::uint8_t>& payload, net::ObjectId about) {
        b.client().send_message(MatchItems::kItemCode, payload, net::Delivery::Reliable, about);
    };
    const int fire = itemsLevel::kFire, tornado = itemsLevel::kTornado, heal = itemsLevel::kHeal;
    send(MatchItems::encode(Use{1, fire, 1, 0}), 0);             // about no tower
    send({1, 0, 0, 0, 3, 1}, b_tower);                           // too short
    send(MatchItems::encode(Use{1, 9, 1, 0}), b_tower);          // no such item
    send(MatchItems::encode(Use{1, fire, 0, 0}), b_tower);       // an item for a floor without one
    send(MatchItems::encode(Use{1, fire, 6, 0}), b_tower);       // no such floor
    send(MatchItems::encode(Use{1, tornado, 2, 10}), b_tower);   // at once, yet with a floor
    send(MatchItems::encode(Use{1, tornado, 0, 101}), b_tower);  // beyond the strongest upgrade
    send(MatchItems::encode(Use{1, heal, 1, 50}), b_tower);      // a strength Heal does not have
    send(MatchItems::encode(Use{1, fire, 4, 0}), b_tower);       // at a floor A does not have
    ASSERT_TRUE(until([&] { return items(a).dropped() == 9; }));
    send(MatchItems::encode(Use{7, fire, 1, 0}), b_tower);  // good
    send(MatchItems::encode(Use{7, fire, 2, 0}), b_tower);  // replayed
    send(MatchItems::encode(Use{6, fire, 2, 0}), b_tower);  // out of order
    ASSERT_TRUE(until([&] { return items(a).dropped() == 11; }));
    EXPECT_EQ(items(a).uses_played(), 1);
    ASSERT_EQ(tagged(a, tags::Fire).size(), 1u) << "only the good use burns";
    EXPECT_EQ(tagged(a, tags::Fire)[0]->parent(), &a.find("Tower 1"));
    EXPECT_FLOAT_EQ(life(a, "Tower 2"), a.find("Tower 2").get<Health>()->Leben_) << "the other floor is untouched";
}

}  // namespace
}  // namespace korvalin::test
