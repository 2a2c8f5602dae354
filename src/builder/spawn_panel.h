#pragma once
// The builder panel's buttons reach the five slots through this component.
// It calls them in an order that keeps them agreeing:
// - a new floor: every slot counts it, and each re-reads the balance first,
//   so the slot that receives the floor (and alone saves "Etagen" and "Coin")
//   goes last; the others all see the balance from before the purchase;
// - a selection: the other four slots let go first, then the chosen one takes
//   the panel;
// - every other button: all five in slot order; only the selected one acts.
#include <string_view>
#include <vector>

#include "builder/spawn.h"
#include "platform/core/component.h"

namespace korvalin {

class SpawnPanel : public Component {
public:
    static constexpr std::string_view kTypeName = "SpawnPanel";

    std::vector<ObjectRef> Slots;  // the five slot objects, each with a Spawn

    void neueEtage();
    void Auswaelen(int slot);  // bound to slot `slot`'s selection control
    void Upgrade();
    void Upgrade_1();
    void Upgrade_2();
    void Upgrade_3();
    template <int K>
    void Waffe() {
        each([](Spawn& s) { s.WaffeN<K>(); });
    }
    template <int K>
    void BuyWaffe() {
        each([](Spawn& s) { s.BuyWaffeN<K>(); });
    }
    template <int K>
    void SelectWaffe() {
        each([](Spawn& s) { s.SelectWaffeN<K>(); });
    }

private:
    std::vector<Spawn*> slots() const;
    template <class F>
    void each(F call) {
        for (Spawn* s : slots()) call(*s);
    }
};

}  // namespace korvalin
