#include "platform/core/reflection.h"

namespace korvalin {

void register_shop_types(TypeRegistry& /*types*/) {
}

}  // namespace korvalin
