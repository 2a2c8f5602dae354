#pragma once
// The item upgrade page of the shop: an info panel per item, and eleven
// upgrade entries bought in five steps each. A step costs the entry's price
// (the balance must exceed it), raises the entry's level by 0.2 and its
// price by the entry's step. Levels and prices are saved at each purchase.
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class ItemsShop : public Component {
public:
    static constexpr std::string_view kTypeName = "ItemsShop";
    static constexpr int kItems = 9;
    static constexpr int kEntries = 11;

    Ref<AudioSource> Audio;            // the info buttons
    std::vector<ObjectRef> ItemText;   // the info panels of item indices 0-8
    int Coin = 0;                      // the balance as last read
    std::vector<ObjectRef> imageComp;  // one image per entry: its fill shows the level
    std::vector<float> fill;           // the entries' levels
    Ref<AudioSource> UAudio;           // a successful purchase
    std::vector<ObjectRef> TextPreis;  // the entries' price labels
    std::vector<int> Preis;            // the entries' current prices; configured with the start prices

    void Start() override;

    void Item1();
    void Item2();
    void Item3();
    void Item4();
    void Item5();
    void Item6();
    void Item7();
    void Item8();
    void ItemWE();

    void Upgrade1();
    void Upgrade2();
    void Upgrade3();
    void Upgrade4a();
    void Upgrade4b();
    void Upgrade5a();
    void Upgrade5b();
    void Upgrade6();
    void Upgrade7();
    void Upgrade8a();
    void Upgrade8b();

    // Buys one step of entry `e` (0-10); what the Upgrade operations call.
    void buy(int e);

private:
    void show_info(int item);
    void show_entry(int e);
};

}  // namespace korvalin
