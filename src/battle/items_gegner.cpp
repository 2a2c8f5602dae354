#include "battle/items_gegner.h"

namespace korvalin {

int ItemsGegner::Tuerme = 0;

}  // namespace korvalin
