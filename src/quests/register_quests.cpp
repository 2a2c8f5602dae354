#include "platform/core/reflection.h"
#include "quests/szene_eins.h"

namespace korvalin {

void register_quests_types(TypeRegistry& types) {
    types.add<SzeneEins>().field("Day2", &SzeneEins::Day2).field("DaysInARow", &SzeneEins::DaysInARow).op("Skip", &SzeneEins::Skip);
}

}  // namespace korvalin
