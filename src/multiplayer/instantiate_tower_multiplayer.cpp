#include "multiplayer/instantiate_tower_multiplayer.h"

#include "battle/object_names.h"
#include "multiplayer/health_multiplayer.h"
#include "multiplayer/room_access.h"
#include "platform/core/blueprint.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

bool InstantiateTowerMultiplayer::IsMine() const {
    const net::RoomClient* client = engine().services().existing_room_client();
    return client && client->in_room() && client->local_actor() == Owner;
}

void InstantiateTowerMultiplayer::Start() {
    if (!IsMine()) return;
    read_into(store(), keys::Upgrade(ID), TurmUpgrade);
    read_into(store(), keys::Etagen, Tuerme);
    if (ID == 0 && store().Exists(keys::PlayerName)) {
        Name_ = store().ReadText(keys::PlayerName);
        if (text1_) text1_->text = Name_;
        if (text2_) text2_->text = Name_;
    }
    if (ID == kTopSlot || ID > Tuerme) return;
    // A stored material outside the models' range takes the starting material.
    const int material = TurmUpgrade >= 0 && TurmUpgrade < static_cast<int>(Turm.size()) ? TurmUpgrade : 0;
    if (Turm.empty() || !Turm[static_cast<std::size_t>(material)]) return;
    built_from_ = match_model(Turm[static_cast<std::size_t>(material)]);
    GameObject& floor = engine().instantiate(*built_from_, object().position(), 0);
    floor.set_name(names::PlayerFloor(ID + 1));
    Tower = floor.ref();
}

std::shared_ptr<const ObjectBlueprint> InstantiateTowerMultiplayer::match_model(const TemplateRef& model) const {
    const TypeInfo* match_health = engine().types().find(HealthMultiplayer::kTypeName);
    std::shared_ptr<ObjectBlueprint> copy = model.blueprint->clone();
    for (ComponentBlueprint& c : copy->components) {
        if (!match_health || c.type->name != Health::kTypeName) continue;
        // The settings both have carry over; the hit-point bar's do not.
        std::vector<FieldAssign> kept;
        for (FieldAssign& f : c.fields)
            if (const FieldInfo* same = match_health->field(f.field->name)) {
                f.field = same;
                kept.push_back(std::move(f));
            }
        c.type = match_health;
        c.fields = std::move(kept);
    }
    return copy;
}

}  // namespace korvalin
