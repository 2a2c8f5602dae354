#include "platform/core/reflection.h"

namespace korvalin {

void register_quests_types(TypeRegistry& /*types*/) {
}

}  // namespace korvalin
