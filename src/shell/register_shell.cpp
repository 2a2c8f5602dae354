#include "platform/core/reflection.h"

namespace korvalin {

void register_shell_types(TypeRegistry& /*types*/) {
}

}  // namespace korvalin
