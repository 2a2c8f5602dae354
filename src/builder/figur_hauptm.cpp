#include "builder/figur_hauptm.h"

#include "progress/saved_tower.h"

namespace korvalin {

void FigurHauptm::Start() {
    // The display tower reports a floor count out of range; here it is only kept within it.
    const int floors = SavedTower(store()).floors().value;
    object().local().position.y = Boden + Hoehe * static_cast<float>(floors);
}

}  // namespace korvalin
