#include "multiplayer/match_items.h"

#include "battle/items_gegner.h"
#include "battle/object_names.h"
#include "battle/spawn_komet.h"
#include "multiplayer/health_multiplayer.h"
#include "multiplayer/instantiate_tower_multiplayer.h"
#include "multiplayer/match_multiplayer.h"
#include "multiplayer/tower_sync.h"
#include "platform/core/world.h"
#include "platform/store/save_store.h"
#include "progress/item_upgrades.h"
#include "progress/keys.h"
#include "progress/tower.h"

namespace korvalin {

namespace {

constexpr std::size_t kUseSize = 7;
constexpr int kFloors = tower::kFloorPlaces;
constexpr int kHundredths = 100;
// Without an upgrade bought, a floor's own setting stands in for the level:
// the damage formulas turn it into 26.5 (tornado) and 12 (lightning).
constexpr float kNoUpgrade = 0.1f;

bool takes_a_floor(int item) { return item != itemsLevel::kTornado && item != itemsLevel::kKomet; }
bool for_own_tower(int item) { return item == itemsLevel::kHeal || item == itemsLevel::kShield; }
bool has_strength(int item) { return item == itemsLevel::kTornado || item == itemsLevel::kLightning; }

}  // namespace

std::vector<std::uint8_t> MatchItems::encode(const Use& use) {
    return MatchChannel::payload(use.sequence, {use.item, use.floor, use.strength});
}

std::optional<MatchItems::Use> MatchItems::decode(const std::vector<std::uint8_t>& p) {
    if (p.size() != kUseSize) return std::nullopt;
    Use use{MatchChannel::sequence_of(p), p[4], p[5], p[6]};
    if (use.item > itemsLevel::kLastItem || use.floor > kFloors || use.strength > kHundredths) return std::nullopt;
    // A floor exactly for the items that take one, a strength only for those that carry one.
    if (takes_a_floor(use.item) != (use.floor != 0)) return std::nullopt;
    if (!has_strength(use.item) && use.strength != 0) return std::nullopt;
    return use;
}

void MatchItems::Awake() { listen(); }

void MatchItems::Start() { mirror_markers_for_the_right_side(); }

void MatchItems::mirror_markers_for_the_right_side() {
    // The bar's floor markers are laid out for a level: own floors on the
    // left. The second player's tower stands on the right.
    const net::RoomClient* client = existing_room_client(*this);
    const itemsLevel* bar = object().get<itemsLevel>();
    if (!client || !client->in_room() || !bar) return;
    bool right = false;
    world().for_each([&](GameObject& o) {
        if (const auto* place = o.get<InstantiateTowerMultiplayer>(); place && place->IsMine() && place->ID == 0)
            right = o.position().x > 0;
    });
    if (!right) return;
    for (const ObjectRef& side : bar->Ziele)
        if (GameObject* markers = side.get())
            for (const ObjectRef& each : markers->children())
                if (GameObject* marker = each.get()) marker->local().position.x = -marker->local().position.x;
}

bool MatchItems::in_match() const {
    const net::RoomClient* client = existing_room_client(*this);
    const TowerSync* sync = Sync.get();
    if (!client || !client->in_room() || !sync || sync->own_tower() == 0 || sync->opponent_tower() == 0) return false;
    // Nothing more is used once the match is decided.
    const auto* end = sync->object().get<MatchMultiplayer>();
    return !end || !end->over();
}

int MatchItems::other_than(int actor) const {
    const net::RoomClient* client = existing_room_client(*this);
    if (!client) return 0;
    for (const net::Player& player : client->players())
        if (player.actor != actor) return player.actor;
    return 0;
}

int MatchItems::opponent_actor() const {
    const net::RoomClient* client = existing_room_client(*this);
    return client ? other_than(client->local_actor()) : 0;
}

GameObject* MatchItems::opponent_floor(const std::string& name) const {
    // The opponent's floors are the copy's, scene roots "GegnerTurm1" upward.
    GameObject* floor = world().find(name);
    return floor && match_floor_number(*floor, names::EnemyFloor) != 0 ? floor : nullptr;
}

int MatchItems::strength_of(int item) const {
    if (!has_strength(item)) return 0;
    const auto key = keys::ItemUpgrade(item == itemsLevel::kTornado ? "7" : "8");
    return static_cast<int>(upgrade_level(store(), log(), key, kNoUpgrade) * kHundredths + 0.5f);
}

bool MatchItems::use(int item, GameObject* floor) {
    if (!in_match()) return false;
    net::RoomClient* client = existing_room_client(*this);
    int number = 0;
    if (takes_a_floor(item)) {
        if (!floor) return false;
        number = match_floor_number(*floor, for_own_tower(item) ? names::PlayerFloor : names::EnemyFloor);
        if (number == 0) return false;
    }
    play(item, floor, client->local_actor());
    const Use sent{channel_.next_sequence(), item, number, strength_of(item)};
    client->send_message(kItemCode, encode(sent), net::Delivery::Reliable, Sync->own_tower());
    return true;
}

void MatchItems::on_match_message(const net::MatchMessage& message) {
    if (message.code != kItemCode) return;
    const TowerSync* sync = Sync.get();
    if (!sync || sync->opponent_tower() == 0 || message.object != sync->opponent_tower() ||
        message.sender != opponent_actor())
        return drop("an item use about a tower that is not the sender's");
    const auto use = decode(message.payload);
    if (!use) return drop("an item use that does not decode");
    if (!channel_.newer(use->sequence)) return drop("an item use replayed or out of order");
    channel_.take(use->sequence);
    GameObject* floor = nullptr;
    if (takes_a_floor(use->item)) {
        // Heal and Shield went on the sender's own floor, here his copy's; the others on this player's own.
        floor = world().find(for_own_tower(use->item) ? names::EnemyFloor(use->floor) : names::PlayerFloor(use->floor));
        if (!floor) return drop("an item use on a floor that has fallen");
    }
    take_opponent_strength(use->item, use->strength);
    play(use->item, floor, message.sender);
    ++played_;
}

void MatchItems::take_opponent_strength(int item, int strength) {
    if (!has_strength(item)) return;
    const float level = static_cast<float>(strength) / kHundredths;
    for (int n = 1; n <= kFloors; ++n)
        if (GameObject* own = world().find(names::PlayerFloor(n)))
            if (auto* health = dynamic_cast<HealthMultiplayer*>(own->get<Health>())) {
                if (item == itemsLevel::kTornado) health->opponent_tornado(level);
                else health->opponent_lightning(level);
            }
}

namespace {

// Where a tower stands: its ground floor's place.
float tower_x(const World& world, int actor) {
    float x = 0;
    world.for_each([&](GameObject& o) {
        if (const auto* place = o.get<InstantiateTowerMultiplayer>(); place && place->Owner == actor && place->ID == 0)
            x = o.position().x;
    });
    return x;
}

GameObject* top_piece_of(const World& world, int actor) {
    GameObject* top = nullptr;
    world.for_each([&](GameObject& o) {
        if (const auto* place = o.get<InstantiateTowerMultiplayer>();
            place && place->Owner == actor && place->top_piece())
            top = place->top_piece();
    });
    return top;
}

}  // namespace

void MatchItems::play(int item, GameObject* floor, int user) {
    itemsLevel* bar = object().get<itemsLevel>();
    if (!bar) return;
    if (!takes_a_floor(item)) return play_at_once(item, other_than(user));
    if (item != itemsLevel::kGeschenk) return bar->place(item, *floor);
    if (const GameObject* top = top_piece_of(world(), user)) bar->throw_gift(*top, *floor);
}

void MatchItems::play_at_once(int item, int target) {
    const itemsLevel* bar = object().get<itemsLevel>();
    const float x = tower_x(world(), target);
    if (item == itemsLevel::kTornado) {
        // The bar's tornado flies to the right; the left tower's comes from the other way.
        if (x > 0) instantiate(bar->TornadoObj, itemsLevel::kTornadoStart, 0);
        else instantiate(TornadoLinks, ItemsGegner::kFieldCentre, 0);
        return;
    }
    // The bar's comets burst on the opponent's floors (the copy here); those
    // falling on this device's own tower are the kind that burst on own floors.
    const net::RoomClient* client = existing_room_client(*this);
    const bool on_own = client && target == client->local_actor();
    GameObject* shower = instantiate(on_own ? KometGegen : bar->KometObj, itemsLevel::kKometStart, 0).get();
    const SpawnKomet* drops = shower ? shower->get<SpawnKomet>() : nullptr;
    if (!drops) return;
    const std::optional<float> centre = centre_of_live(drops->Spawnpoint);
    if (!centre) return;
    // The shower is moved so that its drop places centre over the target tower.
    Vec3 at = shower->position();
    at.x += x - *centre;
    shower->set_position(at);
}

std::optional<float> MatchItems::centre_of_live(const std::vector<ObjectRef>& points) {
    float sum = 0;
    int live = 0;
    for (const ObjectRef& point : points) {
        if (const GameObject* p = point.get()) {
            sum += p->position().x;
            ++live;
        }
    }
    if (live == 0) return std::nullopt;
    return sum / static_cast<float>(live);
}

void MatchItems::drop(const char* why) { channel_.drop(log(), why); }

}  // namespace korvalin
