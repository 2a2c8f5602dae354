#include "platform/core/reflection.h"

namespace korvalin {

void register_multiplayer_types(TypeRegistry& /*types*/) {
}

}  // namespace korvalin
