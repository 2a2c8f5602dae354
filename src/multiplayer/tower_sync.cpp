/*
 * Publishes this device's tower, builds the copy of the opponent's, and keeps that copy in step as
 * floors fall. Update publishes once both players are in the room, then sends the ready message
 * and the weapons. The opponent's tower can arrive as a network object or as a message, and both
 * ways end in receive_tower, which accepts one tower per match scene component. Floor losses are
 * then matched against the tower and owner stored there.
 */
#include "multiplayer/tower_sync.h"

#include "battle/object_names.h"
#include "multiplayer/instantiate_tower_multiplayer.h"
#include "multiplayer/match_weapons.h"
#include "platform/core/world.h"
#include "platform/store/save_store.h"
#include "progress/saved_tower.h"

namespace korvalin {

namespace {

constexpr std::uint8_t kFormat = 1;
// The description carries the floor places 0-4; the top place holds no floor.
constexpr int kPlaces = tower::kFloorPlaces;
constexpr int kMatchPlayers = 2;

}  // namespace

// The layout is the format byte, the number of extra floors, then one material byte per floor
// place: 2 + 5 = 7 bytes.
std::vector<std::uint8_t> TowerSync::encode(const Description& tower) {
    std::vector<std::uint8_t> out{kFormat, static_cast<std::uint8_t>(tower.floors)};
    for (int m : tower.materials) out.push_back(static_cast<std::uint8_t>(m));
    return out;
}

// Anything but the exact size, format and value ranges gives nothing, so build_copy can rely on
// one material for each floor place.
std::optional<TowerSync::Description> TowerSync::decode(const std::vector<std::uint8_t>& data) {
    if (data.size() != 2 + kPlaces || data[0] != kFormat || data[1] > tower::kMaxExtraFloors) return std::nullopt;
    Description tower{data[1], {}};
    for (std::size_t i = 2; i < data.size(); ++i) {
        if (data[i] > tower::kTopMaterial) return std::nullopt;
        tower.materials.push_back(data[i]);
    }
    return tower;
}

void TowerSync::Awake() { listen(); }

TowerSync::Description TowerSync::saved_tower() const {
    // Read as the own places read it (InstantiateTowerMultiplayer), which report it.
    const SavedTower saved(store());
    Description tower;
    tower.floors = saved.floors().value;
    for (int floor = 0; floor < kPlaces; ++floor) tower.materials.push_back(saved.material(floor).value);
    return tower;
}

void TowerSync::Update() {
    net::RoomClient* client = existing_room_client(*this);
    // A nonzero own_tower_ marks the tower as published, which makes this a one-time step. When
    // instantiate returns 0, the next update tries again.
    if (own_tower_ != 0 || !client || !client->in_room() || client->player_count() != kMatchPlayers) return;
    const std::vector<std::uint8_t> data = encode(saved_tower());
    own_tower_ = client->instantiate(kTowerTemplate, data);
    // The other device may still be on its way into the match and miss the
    // object's report: it asks again when it arrives (see below).
    if (own_tower_ == 0) return;
    client->send_message(kReadyCode, {}, net::Delivery::Reliable, own_tower_);
    send_weapons(*client, 0);
}

// The first sending passes 0 for `to`; an answer to a ready message passes that message's sender.
void TowerSync::send_weapons(net::RoomClient& client, int to) {
    // Right behind the tower it arms, on the same ordered channel.
    client.send_message(MatchWeapons::kWeaponsCode, MatchWeapons::encode(MatchWeapons::saved_kinds(store())),
                        net::Delivery::Reliable, own_tower_, to);
}

void TowerSync::on_object_instantiated(const net::NetworkObject& object) {
    if (object.template_name == kTowerTemplate) receive_tower(object.id, object.owner, object.data);
}

void TowerSync::receive_tower(net::ObjectId id, int owner, const std::vector<std::uint8_t>& data) {
    net::RoomClient* client = existing_room_client(*this);
    // The report of this device's own tower ends here, so no copy of it is built.
    if (!client || owner == client->local_actor()) return;
    if (client->owner_of(id) != owner) return drop("a tower from a player who does not own it");
    if (opponent_tower_ == id) return;  // heard twice: the object and the answer
    if (opponent_tower_ != 0) return drop("a second tower of the opponent");
    const auto tower = decode(data);
    if (!tower) return drop("a tower description that does not decode");
    // Stored only after decoding succeeds, so a malformed description does not use up the one
    // place for an opponent's tower.
    opponent_tower_ = id;
    opponent_ = owner;
    build_copy(owner, *tower);
}

// Only the places of that owner are filled. With two extra floors, the places with ID up to 2 get
// a floor and ID 3 gets the top piece. With four, the top piece goes to ID 5, which has no
// material entry, hence the test against kPlaces.
void TowerSync::build_copy(int owner, const Description& tower) {
    world().for_each([&](GameObject& o) {
        auto* place = o.get<InstantiateTowerMultiplayer>();
        if (!place || place->Owner != owner) return;
        if (place->ID == tower.floors + 1) place->PlaceTopPiece();
        if (place->ID >= kPlaces || place->ID > tower.floors) return;
        place->BuildCopy(tower.materials[static_cast<std::size_t>(place->ID)]);
    });
}

// Does nothing until the own tower is published. The sequence number lets the receiver tell a new
// loss from a repeated one.
void TowerSync::own_floor_lost(int number) {
    net::RoomClient* client = existing_room_client(*this);
    if (!client || own_tower_ == 0 || !client->is_mine(own_tower_)) return;
    client->send_message(kFloorLostCode, MatchChannel::payload(channel_.next_sequence(), {number}),
                         net::Delivery::Reliable, own_tower_);
}

void TowerSync::on_match_message(const net::MatchMessage& message) {
    if (message.code == kReadyCode) {
        // The other device is in the match: it hears this tower again.
        net::RoomClient* client = existing_room_client(*this);
        if (client && own_tower_ != 0) {
            client->send_message(kTowerCode, encode(saved_tower()), net::Delivery::Reliable, own_tower_,
                                 message.sender);
            send_weapons(*client, message.sender);
        }
        return;
    }
    if (message.code == kTowerCode) return receive_tower(message.object, message.sender, message.payload);
    if (message.code != kFloorLostCode) return;
    if (opponent_tower_ == 0 || message.object != opponent_tower_ || message.sender != opponent_)
        return drop("a floor loss about a tower that is not the sender's");
    // Four bytes of sequence number and one byte of floor number.
    if (message.payload.size() != 5) return drop("a floor loss of the wrong size");
    const auto& p = message.payload;
    const std::uint32_t sequence = MatchChannel::sequence_of(p);
    const int number = p[4];
    // The sequence is tested first but taken only after the floor number passes as well, so a
    // message dropped by either test leaves the channel's last taken number as it was.
    if (!channel_.newer(sequence)) return drop("a floor loss replayed or out of order");
    if (number < 1 || number > kPlaces) return drop("a floor loss of a floor that cannot be");
    channel_.take(sequence);
    take_out_copy_floor(number);
}

void TowerSync::take_out_copy_floor(int number) {
    GameObject* floor = world().find(names::EnemyFloor(number));
    if (!floor) return drop("a floor loss of a floor the copy does not have");
    destroy(*floor);
    // The floors above take the next lower name, as on the owner's device.
    floor->set_name(floor->name() + " (fallen)");
    // Going upward, each new name has just been given up by the floor below. If floor 2 falls, 3
    // becomes 2, then 4 becomes 3, then 5 becomes 4.
    for (int above = number + 1; above <= kPlaces; ++above)
        if (GameObject* f = world().find(names::EnemyFloor(above))) f->set_name(names::EnemyFloor(above - 1));
}

void TowerSync::drop(const char* why) { channel_.drop(log(), why); }

}  // namespace korvalin
