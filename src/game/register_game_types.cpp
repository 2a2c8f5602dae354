#include "game/game.h"

namespace korvalin {

void register_game_types(TypeRegistry& /*types*/) {
    // The game's components register here as they are built.
}

}  // namespace korvalin
