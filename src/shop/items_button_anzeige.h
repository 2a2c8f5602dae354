#pragma once
// The icon on one slot button of the item bar in battle: at scene start it
// puts a copy of the icon of its slot's item on the button.
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class ItemsButtonAnzeige : public Component {
public:
    static constexpr std::string_view kTypeName = "ItemsButtonAnzeige";
    static constexpr int kSlots = 4;
    static constexpr float kIconLift = 0.5f;  // drawn this much in front of the button

    int ID = 0;                               // the slot of this button, 0 to 3
    std::vector<int> Selected{0, 1, 10, 10};  // the item index of each slot
    std::vector<TemplateRef> Items;           // icon templates by item index
    ObjectRef Item;                           // the icon copy

    void Start() override;
};

}  // namespace korvalin
