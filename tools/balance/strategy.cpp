#include "balance/strategy.h"

#include <stdexcept>

#include "builder/spawn_panel.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/item_upgrades.h"
#include "progress/keys.h"
#include "shell/scene_names.h"
#include "shop/items_shop.h"

namespace korvalin::balance {

namespace {

using K = Wish::Kind;
constexpr int kFloors = 5;
constexpr int kHealEntry = 0;  // the item shop's entry of the heal's hit points

Wish floor(int count) { return {K::Floor, count, 0, 1}; }
Wish weapon(int f, int kind) { return {K::Weapon, f, kind, 1}; }
Wish material(int f, int level) { return {K::Material, f, level, 1}; }
Wish stat(int f, int n, int steps) { return {K::Stat, f, n, steps}; }
Wish item(int entry, int steps) { return {K::ItemUpgrade, 0, entry, steps}; }

// Every floor raised to a weapon kind and a material level, top floor last.
void raise_all(std::vector<Wish>& out, int kind, int level) {
    for (int f = 0; f < kFloors; ++f) {
        out.push_back(weapon(f, kind));
        if (level > 0) out.push_back(material(f, level));
    }
}

// Faster shots and more damage on every floor, one step at a time.
void stats_all(std::vector<Wish>& out) {
    for (int steps = 1; steps <= 5; ++steps)
        for (int f = 0; f < kFloors; ++f) {
            out.push_back(stat(f, 2, steps));
            out.push_back(stat(f, 1, steps));
        }
}

Strategy wide() {
    Strategy s{"wide", "every floor first (each with weapon kind 1), then better weapons and materials for all floors, then stats", {}};
    for (int f = 1; f < kFloors; ++f) {
        s.wishes.push_back(floor(f));
        s.wishes.push_back(weapon(f, 1));
    }
    for (int kind = 2; kind <= 8; ++kind) raise_all(s.wishes, kind, kind - 1);
    stats_all(s.wishes);
    return s;
}

Strategy deep() {
    Strategy s{"deep", "the ground floor's weapon and material two steps ahead, then one floor at a time, then as wide", {}};
    s.wishes = {weapon(0, 2), material(0, 1), weapon(0, 3), material(0, 2)};
    for (int f = 1; f < kFloors; ++f) {
        s.wishes.push_back(floor(f));
        s.wishes.push_back(weapon(f, 1));
        s.wishes.push_back(weapon(f, 2));
    }
    for (int kind = 3; kind <= 8; ++kind) raise_all(s.wishes, kind, kind - 1);
    stats_all(s.wishes);
    return s;
}

Strategy items() {
    Strategy s = wide();
    s.name = "items";
    s.summary = "as wide, with one heal upgrade after each new floor and the heal full before kind 4";
    std::vector<Wish> out;
    int heal = 0;
    for (const Wish& w : s.wishes) {
        if (w.kind == K::Weapon && w.value == 4 && w.floor == 0) out.push_back(item(kHealEntry, heal = 5));
        out.push_back(w);
        if (w.kind == K::Weapon && w.value == 1 && heal < 4) out.push_back(item(kHealEntry, ++heal));
    }
    s.wishes = std::move(out);
    return s;
}

float read_float(const SaveStore& store, std::string_view key) { return store.Exists(key) ? store.ReadFloat(key) : 0.0f; }
int read_int(const SaveStore& store, std::string_view key) { return store.Exists(key) ? store.ReadInt(key) : 0; }

// The number of 0.2 steps a stored fill holds.
int steps_of(float fill) { return static_cast<int>(fill * 5 + 0.5f); }

// Calls an operation as a control bound to it would.
void press(Component& c, std::string_view op, OpArgument argument = {}) {
    for (const OperationInfo& o : c.type().operations)
        if (o.name == op) return o.call(c, argument);
    throw std::logic_error(c.type().name + " has no operation " + std::string(op));
}

template <class T>
T& the_one(Engine& engine) {
    T* found = nullptr;
    engine.world().for_each([&found](GameObject& o) {
        if (auto* c = o.get<T>(); c && !found) found = c;
    });
    if (!found) throw std::runtime_error("the builder scene has no " + std::string(T::kTypeName));
    return *found;
}

// One press of the control that buys the wish's next step.
void buy_step(SpawnPanel& panel, ItemsShop& shop, const Wish& w) {
    switch (w.kind) {
        case K::Floor: return press(panel, "neueEtage");
        case K::ItemUpgrade: return press(shop, kItemUpgrades[static_cast<std::size_t>(w.value)].operation);
        default: break;
    }
    press(panel, "Auswaelen", static_cast<float>(w.floor));
    if (w.kind == K::Weapon) press(panel, "BuyWaffe" + std::to_string(w.value));
    else if (w.kind == K::Material) press(panel, "Upgrade");
    else press(panel, "Upgrade_" + std::to_string(w.value));
}

}  // namespace

const std::vector<Strategy>& strategies() {
    static const std::vector<Strategy> all{wide(), deep(), items()};
    return all;
}

const Strategy* find_strategy(std::string_view name) {
    for (const Strategy& s : strategies())
        if (s.name == name) return &s;
    return nullptr;
}

bool fulfilled(const SaveStore& store, const Wish& w) {
    switch (w.kind) {
        case K::Floor: return read_int(store, keys::Etagen) >= w.floor;
        case K::Weapon:
            // Kind 1 of the ground floor comes with the tower.
            return read_int(store, keys::WaffeBuy(w.value, w.floor)) != 0 || (w.floor == 0 && w.value == 1);
        case K::Material: return read_int(store, keys::Upgrade(w.floor)) >= w.value;
        case K::Stat: {
            const std::string key = w.value == 1 ? keys::Fillamount1(w.floor) : w.value == 2 ? keys::Fillamount2(w.floor) : keys::Fillamount3(w.floor);
            return steps_of(read_float(store, key)) >= w.steps;
        }
        case K::ItemUpgrade:
            return steps_of(read_float(store, keys::ItemUpgrade(kItemUpgrades[static_cast<std::size_t>(w.value)].id))) >= w.steps;
    }
    return true;
}

int go_shopping(Engine& engine, const SaveStore& store, const Strategy& strategy) {
    engine.set_time_scale(1);
    engine.scenes().load_now(std::string(scenes::Builder));
    engine.frame(1.0f / 60);  // every Start of the builder and the shop
    SpawnPanel& panel = the_one<SpawnPanel>(engine);
    ItemsShop& shop = the_one<ItemsShop>(engine);
    const int before = read_int(store, keys::Coin);
    for (const Wish& w : strategy.wishes) {
        // A wish on a floor the tower does not have yet waits for that floor.
        if (w.kind != K::Floor && w.kind != K::ItemUpgrade && w.floor > read_int(store, keys::Etagen)) break;
        while (!fulfilled(store, w)) {
            const int coins = read_int(store, keys::Coin);
            buy_step(panel, shop, w);
            if (read_int(store, keys::Coin) == coins) return before - coins;  // cannot afford it: save up
        }
    }
    return before - read_int(store, keys::Coin);
}

}  // namespace korvalin::balance
