#pragma once
// How the simulated player spends his coins between two levels. A strategy is
// an ordered list of wishes; before each level the player goes to the
// builder and the item shop and buys the first wish not yet had, then the
// next, until the first one he cannot afford: then he saves up for it
// (he does not buy something cheaper further down the list meanwhile).
// Every purchase goes through the game's own builder panel and item shop,
// so the prices, caps and refusals are the game's.
#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

class Engine;
class SaveStore;

namespace balance {

struct Wish {
    enum class Kind { Floor, Weapon, Material, Stat, ItemUpgrade, Character, BarSlot, Item };
    Kind kind;
    // Floor: floors beyond the ground floor wanted; Item: the slot (1-4) it
    // replaces when the bar is full; else the floor 0-4.
    int floor = 0;
    // Weapon: kind 1-8; Material: level 1-7; Stat: 1-3; ItemUpgrade: shop
    // entry 0-10; Character: 2-11; BarSlot: slot 3 or 4; Item: item number 1-9.
    int value = 0;
    int steps = 1;  // Stat and ItemUpgrade: purchases wanted (1-5)
};

struct Strategy {
    std::string name;
    std::string summary;  // one line for the report and the docs
    std::vector<Wish> wishes;
};

// The strategies the balance run plays: "wide" (floors first), "deep"
// (the ground floor's weapon and material first), "items" (wide, with the
// heal upgraded early) and "heroes" (wide, with characters and attack items
// in the item bar). Their wish lists are described in docs/balance.md.
const std::vector<Strategy>& strategies();
const Strategy* find_strategy(std::string_view name);

// Whether the store shows the wish fulfilled.
bool fulfilled(const SaveStore& store, const Wish& wish);
// Whether the wish can be bought at all yet: a character needs its star
// total, an item a character it works with. One that cannot is passed over
// (the coins are not saved up for it).
bool within_reach(const SaveStore& store, const Wish& wish);

// Loads the builder scene and buys wishes in order until the first that the
// balance does not cover. Returns the coins spent.
int go_shopping(Engine& engine, const SaveStore& store, const Strategy& strategy);

}  // namespace balance
}  // namespace korvalin
