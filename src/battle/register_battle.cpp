#include "platform/core/reflection.h"

namespace korvalin {

void register_battle_types(TypeRegistry& /*types*/) {
}

}  // namespace korvalin
