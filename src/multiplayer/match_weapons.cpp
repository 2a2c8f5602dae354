/*
 * Fires the player's weapons at the floors he taps and plays the opponent's shots from the copy of
 * his tower. Update mounts the guns once, then fires those that have a standing target and are
 * due; fire launches the projectile here and sends the same shot as a message. On the other device
 * on_match_message checks sender, format and sequence, then play checks the floors and the
 * declared weapon and launches it there. Floors are looked up by name again and again because they
 * are renumbered when lower ones fall.
 */
#include "multiplayer/match_weapons.h"

#include <charconv>
#include <cmath>

#include "battle/aiming.h"
#include "battle/object_names.h"
#include "battle/tags.h"
#include "multiplayer/match_multiplayer.h"
#include "multiplayer/tower_sync.h"
#include "platform/core/game_time.h"
#include "platform/core/list_entry.h"
#include "platform/core/world.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/saved_tower.h"
#include "progress/store_idioms.h"

namespace korvalin {

namespace {

// Four bytes of sequence, then one byte each for the shooting floor, the target floor and the
// kind.
constexpr std::size_t kShotSize = 7;
constexpr std::uint8_t kKindsFormat = 1;
constexpr float kFacingLeft = 180;
constexpr float kShotDepth = 1;
// The floor's number is taken off this, so floor 1's weapon stands at depth -2 and floor 5's at
// -6.
constexpr float kWeaponDepth = -1;
// A projectile flies along its down axis: a quarter turn from the bearing.
constexpr float kDownAxis = 90;

bool valid_floor(int n) { return n >= 1 && n <= MatchWeapons::kFloors; }

// A freeze on a floor (an item or a hit's effect, attached to it) holds its weapon.
bool frozen(const GameObject& floor) {
    for (const ObjectRef& child : floor.children())
        if (const GameObject* c = child.get(); c && c->compare_tag(tags::Freeze)) return true;
    return false;
}

}  // namespace

std::vector<std::uint8_t> MatchWeapons::encode(const Shot& shot) {
    return MatchChannel::payload(shot.sequence, {shot.from, shot.target, shot.kind});
}

std::optional<MatchWeapons::Shot> MatchWeapons::decode(const std::vector<std::uint8_t>& p) {
    // An exact size makes the fixed indexes below valid; a longer payload is refused as well as a
    // shorter one.
    if (p.size() != kShotSize) return std::nullopt;
    Shot shot;
    shot.sequence = MatchChannel::sequence_of(p);
    shot.from = p[4];
    shot.target = p[5];
    shot.kind = p[6];
    // The bytes come from the other device, and kind - 1 later indexes the projectile list, so
    // kind 0 is refused here though it means no weapon in Kinds.
    if (!valid_floor(shot.from) || !valid_floor(shot.target) || shot.kind < 1 || shot.kind > kWeaponKinds)
        return std::nullopt;
    return shot;
}

// With five floors this is six bytes: the format, then floor n's kind at index n. A tower with
// kind 1 on the ground floor and kind 3 on the second gives 1, 1, 3, 0, 0, 0.
std::vector<std::uint8_t> MatchWeapons::encode(const Kinds& kinds) {
    std::vector<std::uint8_t> out{kKindsFormat};
    for (int kind : kinds) out.push_back(static_cast<std::uint8_t>(kind));
    return out;
}

std::optional<MatchWeapons::Kinds> MatchWeapons::decode_kinds(const std::vector<std::uint8_t>& p) {
    if (p.size() != 1 + kFloors || p[0] != kKindsFormat) return std::nullopt;
    Kinds kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (p[i + 1] > kWeaponKinds) return std::nullopt;
        kinds[i] = p[i + 1];
    }
    return kinds;
}

MatchWeapons::Kinds MatchWeapons::saved_kinds(const SaveStore& saves) {
    const SavedTower saved(saves);
    Kinds kinds{};
    for (int slot = 0; slot < kFloors; ++slot)
        kinds[static_cast<std::size_t>(slot)] = tower::carried_kind(slot, saved.weapon(slot).value);
    return kinds;
}

void MatchWeapons::Awake() { listen(); }

void MatchWeapons::mount() {
    // The own floors stand once the match scene has started on this device.
    if (!world().find(names::PlayerFloor(1))) return;
    // Set before the guns are made, so mounting happens once: a second run would add the same guns
    // to guns_ again and fire them twice.
    mounted_ = true;
    const SaveStore& saves = store();
    const Kinds kinds = saved_kinds(saves);
    for (int n = 1; n <= kFloors; ++n) {
        GameObject* floor = world().find(names::PlayerFloor(n));
        if (!floor) break;
        const int slot = n - 1;
        const int kind = kinds[static_cast<std::size_t>(slot)];
        if (kind == 0) continue;
        float interval = 1;
        read_into(saves, keys::Shoottime(slot), interval);
        // Written as a negation so that NaN fails too. Zero, negative or infinite saved values
        // become 1: zero would make the gun due in each frame, and infinity would never let it
        // come due after its first shot.
        if (!(interval > 0) || !std::isfinite(interval)) interval = 1;
        Gun gun;
        gun.floor = floor;
        gun.kind = kind;
        gun.interval = interval / tower::interval_divisor(kind);
        mount_model(*floor, n, kind);
        guns_.push_back(gun);
    }
}

GameObject* MatchWeapons::mount_model(GameObject& floor, int number, int kind) {
    // Makes the call repeatable: a repeated declaration or a later shot finds the weapon already
    // there and adds no second model.
    if (GameObject* mounted = floor.find_child(names::Weapon)) return mounted;
    const TemplateRef* model = entry(Waffen, kind - 1);
    if (!model || !*model) return nullptr;
    const Vec3 at = floor.position();
    GameObject* weapon = instantiate(*model, {at.x, at.y, kWeaponDepth - static_cast<float>(number)}, 0, &floor).get();
    if (!weapon) return nullptr;
    weapon->set_name(std::string(names::Weapon));
    // The models face right, as the left tower's do; the right tower's look the other way.
    if (GameObject* turning = weapon->find_child(names::TurningPart); turning && at.x > 0)
        turning->set_rotation(kFacingLeft);
    return weapon;
}

void MatchWeapons::turn(GameObject& floor, const GameObject& target) {
    if (GameObject* weapon = floor.find_child(names::Weapon))
        if (GameObject* turning = weapon->find_child(names::TurningPart)) aiming::turn_toward(*turning, target);
}

void MatchWeapons::show_opponent_weapons(const Kinds& kinds) {
    for (int n = 1; n <= kFloors; ++n)
        if (const int kind = kinds[static_cast<std::size_t>(n - 1)]; kind != 0)
            if (GameObject* floor = world().find(names::EnemyFloor(n))) mount_model(*floor, n, kind);
}

void MatchWeapons::Update() {
    if (!mounted_) mount();
    // The selection goes with its floor.
    if (selected_ != 0 && !world().find(names::PlayerFloor(selected_))) select(0);
    // The weapons fall silent once the match is decided.
    if (const auto* end = object().get<MatchMultiplayer>(); end && end->over()) return;
    const double now = time().game;
    for (Gun& gun : guns_) {
        GameObject* floor = gun.floor.get();
        GameObject* target = gun.target.get();
        if (!floor || !target) continue;
        // The target fell, or the floors moved down and its name is another's now.
        if (world().find(names::EnemyFloor(gun.target_number)) != target) {
            // When floor 2 falls, floor 3 becomes the new 2; a gun aimed at 3 then lets go rather
            // than send shots under a number that is no longer its target's.
            gun.target = nullptr;
            continue;
        }
        // The due time is left alone while frozen, so a shot that came due meanwhile fires in the
        // first update after the freeze has gone.
        if (now + kTimeEpsilon < gun.next || frozen(*floor)) continue;
        // Counted from now, not from the old due time: after a long freeze one shot follows, not a
        // burst of missed ones.
        gun.next = now + gun.interval;
        fire(gun, match_floor_number(*floor, names::PlayerFloor));
    }
}

void MatchWeapons::Tap(const std::string& place) {
    // The text "2:4" is floor 4 on actor 2's side: a selection on actor 2's device, a target on
    // the other.
    const auto colon = place.find(':');
    int actor = 0, floor = 0;
    if (colon == std::string::npos) return;
    const char* text = place.data();
    if (std::from_chars(text, text + colon, actor).ec != std::errc{}) return;
    if (std::from_chars(text + colon + 1, text + place.size(), floor).ec != std::errc{}) return;
    const net::RoomClient* client = existing_room_client(*this);
    if (!client || !client->in_room()) return;
    if (actor == client->local_actor()) Auswaehlen(floor);
    else GegnerTurm(floor);
}

void MatchWeapons::Auswaehlen(int floor) {
    // Clearing first means that a tap on an unarmed or fallen floor also removes the old
    // selection.
    select(0);
    GameObject* own = valid_floor(floor) ? world().find(names::PlayerFloor(floor)) : nullptr;
    if (!own) return;
    // Only a floor with a weapon can be given a target.
    for (const Gun& gun : guns_)
        if (gun.floor.get() == own) select(floor);
}

void MatchWeapons::select(int floor) {
    selected_ = floor;
    GameObject* marker = Marker.get();
    GameObject* own = floor ? world().find(names::PlayerFloor(floor)) : nullptr;
    if (!marker) return;
    if (own) {
        const Vec3 at = own->position();
        const Vec3 depth = marker->position();
        // The arrow points toward the opponent's side.
        const bool left = at.x < 0;
        marker->set_position({at.x, at.y, depth.z});
        marker->local().scale = {left ? 1.0f : -1.0f, 1, 1};
    }
    marker->set_active(own != nullptr);
}

void MatchWeapons::GegnerTurm(int floor) {
    if (selected_ == 0 || !valid_floor(floor)) return;
    GameObject* own = world().find(names::PlayerFloor(selected_));
    GameObject* target = world().find(names::EnemyFloor(floor));
    // The tap uses up the selection even when no target is found; the own floor was looked up
    // before this because select(0) clears the number.
    select(0);
    if (!own || !target) return;
    for (Gun& gun : guns_) {
        if (gun.floor.get() != own) continue;
        // Read before the new target is written, which would make it true regardless.
        const bool was_firing = static_cast<bool>(gun.target.get());
        gun.target = target;
        gun.target_number = floor;
        // A floor already firing keeps its rhythm; a new one fires at once.
        if (!was_firing) gun.next = time().game;
    }
}

void MatchWeapons::fire(Gun& gun, int from) {
    GameObject* floor = gun.floor.get();
    GameObject* target = gun.target.get();
    const TowerSync* sync = object().get<TowerSync>();
    net::RoomClient* client = existing_room_client(*this);
    if (!floor || !target || from == 0 || !sync || !client || sync->own_tower() == 0) return;
    turn(*floor, *target);
    if (const TemplateRef* projectile = entry(Muni, gun.kind - 1)) launch(*projectile, *floor, *target);
    const Shot shot{channel_.next_sequence(), from, gun.target_number, gun.kind};
    client->send_message(kShotCode, encode(shot), net::Delivery::Reliable, sync->own_tower());
}

void MatchWeapons::on_match_message(const net::MatchMessage& message) {
    // Messages for other components, such as MatchMultiplayer's beat, must not count as drops
    // here.
    if (message.code != kShotCode && message.code != kWeaponsCode) return;
    const TowerSync* sync = object().get<TowerSync>();
    // The test for 0 matters: otherwise a message about object 0 would match while no opponent
    // tower is known.
    const bool senders = sync && sync->opponent_tower() != 0 && message.object == sync->opponent_tower();
    if (message.code == kWeaponsCode) {
        if (!senders) return drop("weapons of a tower that is not the sender's");
        const auto kinds = decode_kinds(message.payload);
        if (!kinds) return drop("weapons that do not decode");
        if (shot_check_.declare(*kinds, world(), time().real) == ShotCheck::Declaration::Differs)
            return drop("weapons that differ from those the tower declared");
        return show_opponent_weapons(*kinds);
    }
    if (!senders) return drop("a shot about a tower that is not the sender's");
    const auto shot = decode(message.payload);
    if (!shot) return drop("a shot that does not decode");
    if (!channel_.newer(shot->sequence)) return drop("a shot replayed or out of order");
    // Taken before play, so a shot dropped there still uses up its number and cannot come again.
    channel_.take(shot->sequence);
    play(*shot);
}

void MatchWeapons::play(const Shot& shot) {
    GameObject* from = world().find(names::EnemyFloor(shot.from));
    GameObject* to = world().find(names::PlayerFloor(shot.target));
    if (!from) return drop("a shot from a floor the copy does not have");
    if (!to) return drop("a shot at a floor that has fallen");
    if (const char* why = shot_check_.problem(*from, shot.kind, time().real)) return drop(why);
    const TemplateRef* projectile = entry(GegnerMuni, shot.kind - 1);
    if (!projectile) return drop("a shot of a weapon with no projectile");
    // A copy's weapon taken away (or never drawn) shows again with its floor's shot.
    mount_model(*from, shot.from, shot.kind);
    turn(*from, *to);
    launch(*projectile, *from, *to);
    ++played_;
}

void MatchWeapons::launch(const TemplateRef& projectile, const GameObject& from, const GameObject& to) {
    const Vec3 at = from.position();
    // A bearing of 0 gives a rotation of 90, one of 180 gives 270.
    instantiate(projectile, {at.x, at.y, kShotDepth}, aiming::bearing(at, to.position()) + kDownAxis);
}

void MatchWeapons::drop(const char* why) { channel_.drop(log(), why); }

}  // namespace korvalin
