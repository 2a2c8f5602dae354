/*
 * Builds the strategies' wish lists and carries them out by pressing the game's own shop controls.
 * A shopping visit loads the builder scene, runs a frame so that its components start, and then
 * walks the list in order. For each wish the save store is asked whether it is already had; if
 * not, a step is bought and the store is asked again. The store is thus the one link between the
 * two sides: no purchase is remembered here, and a refusal shows as a balance that did not move.
 */
#include "balance/strategy.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "builder/spawn_panel.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/item_upgrades.h"
#include "progress/keys.h"
#include "progress/saved_tower.h"
#include "shell/scene_names.h"
#include "shop/character_items.h"
#include "shop/character_table.h"
#include "shop/charaktere.h"
#include "shop/items_shop.h"
#include "shop/liste_select.h"
#include "shop/loadout.h"
#include "shop/seiten.h"

namespace korvalin::balance {

namespace {

using K = Wish::Kind;
constexpr int kFloors = tower::kFloorPlaces;
constexpr int kHealEntry = 0;  // the item shop's entry of the heal's hit points

Wish floor(int count) { return {K::Floor, count, 0, 1}; }
Wish weapon(int f, int kind) { return {K::Weapon, f, kind, 1}; }
Wish material(int f, int level) { return {K::Material, f, level, 1}; }
Wish stat(int f, int n, int steps) { return {K::Stat, f, n, steps}; }
Wish item(int entry, int steps) { return {K::ItemUpgrade, 0, entry, steps}; }
Wish character(int number) { return {K::Character, 0, number, 1}; }
Wish bar_slot(int slot) { return {K::BarSlot, 0, slot, 1}; }
// The slot to replace travels in the wish's floor field: loadout(kTornado, 2) is item 6, put into
// slot 2 when the bar is full.
Wish loadout(int number, int replaces) { return {K::Item, replaces, number, 1}; }

// Item numbers of the item cards (the stored index is one less).
constexpr int kFire = 4, kTornado = 6, kLightning = 7;
// The characters the heroes strategy buys: the Crow (works with lightning)
// and the Dark demon (works with the tornado too).
constexpr int kCrow = 5, kDarkDemon = 8;

// Every floor raised to a weapon kind and a material level, top floor last.
void raise_all(std::vector<Wish>& out, int kind, int level) {
    // A floor's weapon and material stand side by side, so when the coins run out the lower floors
    // are complete before a higher one is begun. Level 0 gets no wish.
    for (int f = 0; f < kFloors; ++f) {
        out.push_back(weapon(f, kind));
        if (level > 0) out.push_back(material(f, level));
    }
}

// Faster shots and more damage on every floor, one step at a time.
void stats_all(std::vector<Wish>& out) {
    // A stat wish names the total of steps wanted, not an addition, so the outer loop brings all
    // floors to one step before any floor is taken to two.
    for (int steps = 1; steps <= 5; ++steps)
        for (int f = 0; f < kFloors; ++f) {
            out.push_back(stat(f, 2, steps));
            out.push_back(stat(f, 1, steps));
        }
}

Strategy wide() {
    Strategy s{
        "wide",
        "every floor first (each with weapon kind 1), then better weapons and materials for all floors, then stats",
        {}};
    // The floor has to come before its weapon: shopping stops at a weapon wish for a floor the
    // tower lacks, so the other order would never get past it.
    for (int f = 1; f < kFloors; ++f) {
        s.wishes.push_back(floor(f));
        s.wishes.push_back(weapon(f, 1));
    }
    // Material runs one behind the weapon kind: kind 2 goes with level 1, and kind 8 with level 7.
    for (int kind = 2; kind <= 8; ++kind) raise_all(s.wishes, kind, kind - 1);
    stats_all(s.wishes);
    return s;
}

Strategy deep() {
    Strategy s{"deep",
               "the ground floor's weapon and material two steps ahead, then one floor at a time, then as wide",
               {}};
    // The list starts at kind 2 because the ground floor's kind 1 counts as had from the start.
    s.wishes = {weapon(0, 2), material(0, 1), weapon(0, 3), material(0, 2)};
    for (int f = 1; f < kFloors; ++f) {
        s.wishes.push_back(floor(f));
        s.wishes.push_back(weapon(f, 1));
        s.wishes.push_back(weapon(f, 2));
    }
    // The round for kind 3 names the ground floor's weapon 3 and material 2 once more. They are
    // already had by then and are passed over at no cost.
    for (int kind = 3; kind <= 8; ++kind) raise_all(s.wishes, kind, kind - 1);
    stats_all(s.wishes);
    return s;
}

// Copies the wishes of wide and slips the heal upgrades in between, so a change to wide's order
// moves them too.
Strategy items() {
    Strategy s = wide();
    s.name = "items";
    s.summary = "as wide, with one heal upgrade after each new floor and the heal full before kind 4";
    std::vector<Wish> out;
    int heal = 0;
    for (const Wish& w : s.wishes) {
        // The wish for kind 4 on the ground floor opens that round, so the full heal is asked for
        // just before it. The assignment inside the call also records that 5 is reached.
        if (w.kind == K::Weapon && w.value == 4 && w.floor == 0) out.push_back(item(kHealEntry, heal = 5));
        out.push_back(w);
        // Each heal wish names a total as well: the first new floor asks for 1 step, the next for
        // 2, and so on up to 4.
        if (w.kind == K::Weapon && w.value == 1 && heal < 4) out.push_back(item(kHealEntry, ++heal));
    }
    s.wishes = std::move(out);
    return s;
}

Strategy heroes() {
    Strategy s = wide();
    s.name = "heroes";
    s.summary =
        "as wide, with a third bar slot and fire early, then the Crow with lightning, then the Dark demon with the tornado";
    std::vector<Wish> out;
    for (const Wish& w : s.wishes) {
        // raise_all begins every round at floor 0, so this marks the wish that opens the round of
        // a new weapon kind, and the extras go in ahead of it.
        const bool first_of_kind = w.kind == K::Weapon && w.floor == 0;
        if (first_of_kind && w.value == 3)
            out.insert(out.end(), {character(kCrow), bar_slot(4), loadout(kLightning, 4)});
        if (first_of_kind && w.value == 4) out.insert(out.end(), {character(kDarkDemon), loadout(kTornado, 2)});
        out.push_back(w);
        // The second floor's weapon: then the bar's third slot, with fire in it.
        if (w.kind == K::Weapon && w.floor == 1 && w.value == 1)
            out.insert(out.end(), {bar_slot(3), loadout(kFire, 3)});
    }
    s.wishes = std::move(out);
    return s;
}

// A key not yet written reads as zero, so a fresh save needs no special handling by the callers.
float read_float(const SaveStore& store, std::string_view key) {
    return store.Exists(key) ? store.ReadFloat(key) : 0.0f;
}
int read_int(const SaveStore& store, std::string_view key) { return store.Exists(key) ? store.ReadInt(key) : 0; }

// The number of 0.2 steps a stored fill holds.
int steps_of(float fill) { return static_cast<int>(fill * 5 + 0.5f); }

// Calls an operation as a control bound to it would.
void press(Component& c, std::string_view op, OpArgument argument = {}) {
    // Looks the operation up by name in the component's type, so a name that does not match throws
    // at once and no purchase is silently lost.
    for (const OperationInfo& o : c.type().operations)
        if (o.name == op) return o.call(c, argument);
    throw std::logic_error(c.type().name + " has no operation " + std::string(op));
}

template <class T>
T& the_one(Engine& engine) {
    // The walk goes over all objects, so the test on found keeps the first match.
    T* found = nullptr;
    engine.world().for_each([&found](GameObject& o) {
        if (auto* c = o.get<T>(); c && !found) found = c;
    });
    if (!found) throw std::runtime_error("the builder scene has no " + std::string(T::kTypeName));
    return *found;
}

BarSlots bar(const SaveStore& store) {
    // Starts from the default slots and lays the stored ones over them, so a slot never written
    // still shows its default item.
    BarSlots slots = kDefaultSlots;
    for (int n = 1; n <= kBarSlots; ++n)
        if (const std::string key = keys::ItemSelected(n); store.Exists(key))
            slots[static_cast<std::size_t>(n - 1)] = store.ReadInt(key);
    return slots;
}

int selected_character(const SaveStore& store) {
    return store.Exists(keys::Character) ? store.ReadInt(keys::Character) : 1;
}

// The builder scene's shops. The character and item pages start hidden, and
// their components start when first shown, as when a player opens them.
class Shops {
public:
    // The panel and the item shop are looked up right here, so the builder scene must be loaded
    // before this is made. The pointers for the hidden pages stay null until open_pages.
    explicit Shops(Engine& engine)
        : engine_(engine), panel_(the_one<SpawnPanel>(engine)), upgrades_(the_one<ItemsShop>(engine)) {}

    // One press (or the presses of one purchase) of the controls that buy the wish's next step.
    void buy_step(const SaveStore& store, const Wish& w) {
        switch (w.kind) {
            case K::Floor: return press(panel_, "neueEtage");
            case K::ItemUpgrade: return press(upgrades_, kItemUpgrades[static_cast<std::size_t>(w.value)].operation);
            case K::Character:
                open_pages();
                // This one character's operation has a name that does not follow from its number.
                return press(*heroes_, w.value == kChristmasEdition ? std::string("BuyCharacter7WE")
                                                                    : fmt::format("BuyCharacter{}", w.value));
            case K::BarSlot:
                open_pages();
                // Buy1 carries no slot number, so the list for the wanted slot is pressed first.
                press(*slots_, w.value == 3 ? "Liste3" : "Liste4");
                return press(*slots_, "Buy1");
            case K::Item: return buy_item(store, w);
            default: break;
        }
        // The buttons pressed next carry no floor, so the floor is chosen before them, and anew
        // for each step.
        press(panel_, "Auswaelen", static_cast<float>(w.floor));
        if (w.kind == K::Weapon) press(panel_, "BuyWaffe" + std::to_string(w.value));
        else if (w.kind == K::Material) press(panel_, "Upgrade");
        else press(panel_, "Upgrade_" + std::to_string(w.value));
    }

private:
    Engine& engine_;
    SpawnPanel& panel_;
    ItemsShop& upgrades_;
    Charaktere* heroes_ = nullptr;
    ListeSelect* slots_ = nullptr;
    std::vector<CharacterItems*> cards_;  // entry item number - 1

    void open_pages() {
        // Set at the end of the first call, this pointer also serves as the mark that the pages
        // were opened.
        if (heroes_) return;
        Seiten& tabs = the_one<Seiten>(engine_);
        // Each page gets a frame while it is shown, so that its components start. Towers comes
        // last, which leaves that page showing.
        for (const char* page : {"Items", "Characters", "Towers"}) {
            press(tabs, page);
            engine_.frame(1.0f / 60);
        }
        heroes_ = &the_one<Charaktere>(engine_);
        slots_ = &the_one<ListeSelect>(engine_);
        // Cards missing from the scene stay null and are reported when a wish asks for one.
        cards_.assign(kItemKinds, nullptr);
        engine_.world().for_each([this](GameObject& o) {
            if (auto* card = o.get<CharacterItems>(); card && card->Item >= 1 && card->Item <= kItemKinds)
                cards_[static_cast<std::size_t>(card->Item - 1)] = card;
        });
    }

    // The item's card: refreshed first, as its tile does; bought, or put
    // into the bar when owned; with a full bar, into the slot the wish names.
    void buy_item(const SaveStore& store, const Wish& w) {
        open_pages();
        CharacterItems* card = cards_[static_cast<std::size_t>(w.value - 1)];
        if (!card) throw std::runtime_error("the item page has no card for item " + std::to_string(w.value));
        press(*card, "Updaten");
        const int index = w.value - 1;
        // Not owned means buying; an item already owned is just selected. The store counts items
        // from 0, the cards from 1, hence the index.
        if (read_int(store, keys::ItemBought(index)) == kNotOwned) press(*card, "BuyItem_");
        else press(*card, "SelectItem_");
        const BarSlots now = bar(store);
        const bool placed = std::find(now.begin(), now.end(), index) != now.end();
        // Ownership is read again because the press above may have bought the item. If the
        // purchase was refused, the item is still not owned and no slot is touched.
        if (!placed && read_int(store, keys::ItemBought(index)) != kNotOwned) {
            press(*card, fmt::format("I{}", w.floor));
            press(*card, "Replace_");
        }
    }
};

}  // namespace

const std::vector<Strategy>& strategies() {
    // Built once at the first call and never changed, so the pointers handed out by find_strategy
    // stay valid for the whole run.
    static const std::vector<Strategy> all{wide(), deep(), items(), heroes()};
    return all;
}

const Strategy* find_strategy(std::string_view name) {
    for (const Strategy& s : strategies())
        if (s.name == name) return &s;
    return nullptr;
}

// Floors, materials, stats and upgrades are compared with "at least", so a tower already beyond a
// wish counts as having it. A weapon is looked up by its exact kind and floor.
bool fulfilled(const SaveStore& store, const Wish& w) {
    switch (w.kind) {
        case K::Floor: return SavedTower(store).floors().value >= w.floor;
        case K::Weapon:
            // Kind 1 of the ground floor comes with the tower.
            return read_int(store, keys::WaffeBuy(w.value, w.floor)) != 0 || (w.floor == 0 && w.value == 1);
        case K::Material: return SavedTower(store).material(w.floor).value >= w.value;
        case K::Stat: {
            const std::string key = w.value == 1   ? keys::Fillamount1(w.floor)
                                    : w.value == 2 ? keys::Fillamount2(w.floor)
                                                   : keys::Fillamount3(w.floor);
            // A stored fill of 0.6 gives 0.6 * 5 + 0.5 = 3.5, cut to 3 steps: a wish for 3 is had,
            // one for 4 is not. The added half keeps a fill slightly under 0.6 from counting as 2.
            return steps_of(read_float(store, key)) >= w.steps;
        }
        case K::ItemUpgrade:
            return steps_of(read_float(store,
                                       keys::ItemUpgrade(kItemUpgrades[static_cast<std::size_t>(w.value)].id))) >=
                   w.steps;
        case K::Character: return read_int(store, character_state_key(w.value)) != kNotOwned;
        case K::BarSlot: return read_int(store, w.value == 3 ? keys::SlotI1 : keys::SlotI2) == 1;
        // What counts is a place in the bar, not ownership, so an owned item that is not in the
        // bar is still acted on.
        case K::Item: {
            const BarSlots now = bar(store);
            return std::find(now.begin(), now.end(), w.value - 1) != now.end();
        }
    }
    return true;
}

bool within_reach(const SaveStore& store, const Wish& w) {
    switch (w.kind) {
        case K::Character: return read_int(store, keys::Star) >= character_entry(w.value).stars;
        // Asks about the character selected now, not about those owned, so the answer can change
        // during one visit.
        case K::Item: return item_works_with(w.value - 1, selected_character(store));
        default: return true;
    }
}

int go_shopping(Engine& engine, const SaveStore& store, const Strategy& strategy) {
    engine.set_time_scale(1);
    engine.scenes().load_now(std::string(scenes::Builder));
    engine.frame(1.0f / 60);  // every Start of the builder and the shop
    // Holds references into the scene just loaded, so it is made anew for every visit.
    Shops shops(engine);
    const int before = read_int(store, keys::Coin);
    for (const Wish& w : strategy.wishes) {
        // A wish on a floor the tower does not have yet waits for that floor.
        const bool on_a_floor = w.kind == K::Weapon || w.kind == K::Material || w.kind == K::Stat;
        // Ends the visit and does not skip ahead, so nothing further down the list is bought
        // before the floor. A wish out of reach, below, is skipped instead.
        if (on_a_floor && w.floor > SavedTower(store).floors().value) break;
        if (!within_reach(store, w)) continue;
        // Each pass buys one step, so a wish for 3 steps on a fresh stat takes three passes.
        while (!fulfilled(store, w)) {
            const int coins = read_int(store, keys::Coin);
            shops.buy_step(store, w);
            // Both signs are needed: a wish still open after the coins moved only needs another
            // step. With 500 coins at the start and purchases of 200 and 150, a refusal at 150
            // returns 500 - 150 = 350.
            if (!fulfilled(store, w) && read_int(store, keys::Coin) == coins)
                return before - coins;  // cannot afford it: save up
        }
    }
    // Reached at the end of the list or at a floor the tower lacks; the balance is read afresh, as
    // the last purchase may have changed it.
    return before - read_int(store, keys::Coin);
}

}  // namespace korvalin::balance
