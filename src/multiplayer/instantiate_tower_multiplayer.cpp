#include "multiplayer/instantiate_tower_multiplayer.h"

#include <fmt/format.h>

#include "battle/object_names.h"
#include "battle/tags.h"
#include "multiplayer/health_multiplayer.h"
#include "multiplayer/room_access.h"
#include "platform/core/blueprint.h"
#include "platform/core/list_entry.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/saved_tower.h"

namespace korvalin {

bool InstantiateTowerMultiplayer::IsMine() const {
    const net::RoomClient* client = existing_room_client(*this);
    return client && client->in_room() && client->local_actor() == Owner;
}

void InstantiateTowerMultiplayer::Start() {
    if (!IsMine()) return;
    // Read as TowerSync reads them for the opponent's copy, so both devices
    // build the same tower from a damaged save; the ground place reports it.
    const SavedTower saved(store(), log(), fmt::format("match tower place {}", ID));
    TurmUpgrade = saved.material(ID).or_keep(TurmUpgrade);
    Tuerme = saved.floors(ID == 0).or_keep(Tuerme);
    if (ID == 0 && store().Exists(keys::PlayerName)) {
        Name_ = store().ReadText(keys::PlayerName);
        if (text1_) text1_->text = Name_;
        if (text2_) text2_->text = Name_;
    }
    if (ID == Tuerme + 1) PlaceTopPiece();
    if (ID == tower::kTopPlace || ID > Tuerme) return;
    const TemplateRef* floor_model = model(TurmUpgrade);
    if (!floor_model) return;
    built_from_ = match_model(*floor_model, true);
    GameObject& floor = engine().instantiate(*built_from_, object().position(), 0);
    floor.set_name(names::PlayerFloor(ID + 1));
    Tower = floor.ref();
}

void InstantiateTowerMultiplayer::BuildCopy(int material) {
    const TemplateRef* floor_model = model(material);
    if (ID == tower::kTopPlace || Tower || !floor_model) return;
    built_from_ = match_model(*floor_model, false);
    GameObject& floor = engine().instantiate(*built_from_, object().position(), 0);
    floor.set_name(names::EnemyFloor(ID + 1));
    // The own projectiles burst on it, as on an enemy floor of a level.
    floor.set_tag(std::string(tags::Gegner));
    Tower = floor.ref();
}

void InstantiateTowerMultiplayer::PlaceTopPiece() {
    if (!BossTurm || TopPiece) return;
    const Vec3 at = object().position();
    // Dropped a little, in front of the floors, as in a level.
    TopPiece = instantiate(BossTurm, {at.x, at.y - kTopPieceDrop, kTopPieceDepth}, 0);
}

const TemplateRef* InstantiateTowerMultiplayer::model(int material) const {
    // A material the scene lists no model for takes the starting material's.
    const TemplateRef* found = entry(Turm, material);
    if (!found) found = entry(Turm, 0);
    return found && *found ? found : nullptr;
}

std::shared_ptr<const ObjectBlueprint> InstantiateTowerMultiplayer::match_model(const TemplateRef& floor_model,
                                                                                bool with_health) const {
    const TypeInfo* match_health = engine().types().find(HealthMultiplayer::kTypeName);
    // The changes go into a clone, so the model shared with the levels keeps its own Health.
    std::shared_ptr<ObjectBlueprint> copy = floor_model.blueprint->clone();
    std::vector<ComponentBlueprint> components;
    for (ComponentBlueprint& c : copy->components) {
        if (c.type->name != Health::kTypeName) {
            components.push_back(std::move(c));
            continue;
        }
        if (!with_health || !match_health) continue;
        // The settings both have carry over; the hit-point bar's do not.
        std::vector<FieldAssign> kept;
        for (FieldAssign& f : c.fields)
            if (const FieldInfo* same = match_health->field(f.field->name)) {
                // A field entry points into its component's type, so it is matched by name and
                // redirected to the new type; a setting HealthMultiplayer lacks is left out.
                f.field = same;
                kept.push_back(std::move(f));
            }
        c.type = match_health;
        c.fields = std::move(kept);
        components.push_back(std::move(c));
    }
    copy->components = std::move(components);
    return copy;
}

}  // namespace korvalin
