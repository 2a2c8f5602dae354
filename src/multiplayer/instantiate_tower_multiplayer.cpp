#include "multiplayer/instantiate_tower_multiplayer.h"

#include "battle/object_names.h"
#include "multiplayer/room_access.h"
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
    if (Turm.empty()) return;
    Tower = instantiate(Turm[static_cast<std::size_t>(material)], object().position(), 0);
    if (GameObject* floor = Tower.get()) floor->set_name(names::PlayerFloor(ID + 1));
}

}  // namespace korvalin
