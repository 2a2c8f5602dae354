#include "platform/core/reflection.h"

namespace korvalin {

void register_progress_types(TypeRegistry& /*types*/) {
}

}  // namespace korvalin
