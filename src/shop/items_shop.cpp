/*
 * Loads upgrade levels and prices from the save store into `fill` and `Preis`, then turns button
 * presses into purchases or info panels. One entry number ties the parts together: it indexes
 * `kItemUpgrades` for the store keys and price step, `fill` and `Preis` for the state, and the
 * image and label lists for the display. `Start` has to run before `buy`, because it gives `fill`
 * and `Preis` the length that `buy` relies on.
 */
#include "shop/items_shop.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/controls.h"
#include "progress/item_upgrades.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

namespace {

template <class T>
T* component_at(const std::vector<ObjectRef>& list, int index) {
    // A short list, an empty reference and an object without a T all give null, so the caller
    // skips that part of the display.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    GameObject* o = list[static_cast<std::size_t>(index)].get();
    return o ? o->get<T>() : nullptr;
}

// The level after one more step: counted in whole steps, so five steps from
// 0 end on exactly 1 and no sum of 0.2s drifts past it.
float next_level(float level) {
    // Level 0.4 is 2 of 5 steps, becomes 3 and returns 0.6.
    const float steps = std::round(level * kUpgradeSteps) + 1;
    return std::min(steps, static_cast<float>(kUpgradeSteps)) / kUpgradeSteps;
}

}  // namespace

void ItemsShop::Start() {
    SaveStore& saves = store();
    fill.resize(kEntries, 0);
    Preis.resize(kEntries, 0);
    read_into(saves, keys::Coin, Coin);
    for (int e = 0; e < kEntries; ++e) {
        const ItemUpgradeEntry& entry = kItemUpgrades[static_cast<std::size_t>(e)];
        float& level = fill[static_cast<std::size_t>(e)];
        level = upgrade_level(saves, log(), keys::ItemUpgrade(entry.id), level);
        // A missing price key leaves the configured start price in place.
        read_into(saves, keys::ItemUpgradePreis(entry.id), Preis[static_cast<std::size_t>(e)]);
        show_entry(e);
    }
}

void ItemsShop::show_entry(int e) {
    const std::size_t at = static_cast<std::size_t>(e);
    if (auto* image = component_at<Image>(imageComp, e)) image->fillAmount = fill[at];
    if (auto* label = component_at<Text>(TextPreis, e)) label->text = fmt::format("{}$", Preis[at]);
}

void ItemsShop::buy(int e) {
    if (e < 0 || e >= kEntries) return;
    const std::size_t at = static_cast<std::size_t>(e);
    const ItemUpgradeEntry& entry = kItemUpgrades[at];
    SaveStore& saves = store();
    // The balance is read afresh, since the field may be older than the store. At a price of 100,
    // 101 coins buy the step and leave 1.
    read_into(saves, keys::Coin, Coin);
    // The balance must exceed the price: a balance equal to it is not enough.
    if (static_cast<std::int64_t>(Coin) - Preis[at] <= 0 || fill[at] >= 1) return;
    Coin = saturating_add(Coin, -static_cast<std::int64_t>(Preis[at]));
    saves.WriteInt(keys::Coin, Coin);
    if (UAudio) UAudio->Play();
    fill[at] = next_level(fill[at]);
    saves.WriteFloat(keys::ItemUpgrade(entry.id), fill[at]);
    // Raised only after the debit, so the new price applies to the next step.
    Preis[at] = saturating_add(Preis[at], entry.price_step);
    saves.WriteInt(keys::ItemUpgradePreis(entry.id), Preis[at]);
    show_entry(e);
}

void ItemsShop::show_info(int item) {
    if (Audio) Audio->Play();
    for (int i = 0; i < static_cast<int>(ItemText.size()); ++i)
        if (GameObject* panel = ItemText[static_cast<std::size_t>(i)].get()) panel->set_active(i == item);
}

void ItemsShop::Item1() { show_info(0); }
void ItemsShop::Item2() { show_info(1); }
void ItemsShop::Item3() { show_info(2); }
void ItemsShop::Item4() { show_info(3); }
void ItemsShop::Item5() { show_info(4); }
void ItemsShop::Item6() { show_info(5); }
void ItemsShop::Item7() { show_info(6); }
void ItemsShop::Item8() { show_info(7); }
void ItemsShop::ItemWE() { show_info(8); }

// The suffixes a and b take an entry each, so entry numbers run ahead of the method names:
// `Upgrade6` buys entry 7.
void ItemsShop::Upgrade1() { buy(0); }
void ItemsShop::Upgrade2() { buy(1); }
void ItemsShop::Upgrade3() { buy(2); }
void ItemsShop::Upgrade4a() { buy(3); }
void ItemsShop::Upgrade4b() { buy(4); }
void ItemsShop::Upgrade5a() { buy(5); }
void ItemsShop::Upgrade5b() { buy(6); }
void ItemsShop::Upgrade6() { buy(7); }
void ItemsShop::Upgrade7() { buy(8); }
void ItemsShop::Upgrade8a() { buy(9); }
void ItemsShop::Upgrade8b() { buy(10); }

}  // namespace korvalin
