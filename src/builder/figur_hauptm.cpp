#include "builder/figur_hauptm.h"

#include <algorithm>

#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void FigurHauptm::Start() {
    // The display tower reports a floor count out of range; here it is only kept within it.
    const int floors = std::clamp(read_or(store(), keys::Etagen, 0), 0, kHighestFloor);
    object().local().position.y = Boden + Hoehe * static_cast<float>(floors);
}

}  // namespace korvalin
