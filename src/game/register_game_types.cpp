#include "game/game.h"
#include "platform/ads/house_video.h"

namespace korvalin {

// Each area of the game lists its own component types in its register file.
void register_progress_types(TypeRegistry& types);
void register_battle_types(TypeRegistry& types);
void register_builder_types(TypeRegistry& types);
void register_shop_types(TypeRegistry& types);
void register_quests_types(TypeRegistry& types);
void register_shell_types(TypeRegistry& types);
void register_multiplayer_types(TypeRegistry& types);

void register_game_types(TypeRegistry& types) {
    register_progress_types(types);
    register_battle_types(types);
    register_builder_types(types);
    register_shop_types(types);
    register_quests_types(types);
    register_shell_types(types);
    register_multiplayer_types(types);
    register_ads_types(types);
}

}  // namespace korvalin
