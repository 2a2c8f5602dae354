#pragma once
// One floor of the display tower outside the builder (the main menu), rebuilt
// from the builder's keys at scene start: the floor model of its material
// level and its weapon model. With Szene1 set the models are attached (the
// weapon to the floor) and move with this object.
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class TurmeHauptm : public Component {
public:
    static constexpr std::string_view kTypeName = "TurmeHauptm";

    int Tuerme = 0;                     // floors bought beyond the ground floor ("Etagen")
    int TurmUpgrade = 0;                // material level of this floor
    int ID = 0;                         // floor number 0-4
    std::vector<TemplateRef> Turm;      // floor models by material level
    std::vector<TemplateRef> Waffen;    // weapon models, entry kind - 1
    std::vector<ObjectRef> WaffeTrans;  // where each floor's weapon stands
    int Waffe = 0;                      // weapon kind of this floor, 0 none
    bool Szene1 = false;                // attach the models to this object

    void Start() override;
};

}  // namespace korvalin
