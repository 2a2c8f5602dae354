#include "platform/core/reflection.h"

namespace korvalin {

void register_builder_types(TypeRegistry& /*types*/) {
}

}  // namespace korvalin
