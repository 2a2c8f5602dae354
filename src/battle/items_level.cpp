#include "battle/items_level.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "battle/health.h"
#include "battle/item_object_names.h"
#include "battle/tags.h"
#include "platform/core/engine.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

namespace {

constexpr std::string_view kClosing = "1";  // the bar animator's trigger
constexpr std::string_view kReady = "1";    // the layout animators' bool
constexpr std::array<int, itemsLevel::kSlots> kDefaultSlots{itemsLevel::kHeal, itemsLevel::kShield, itemsLevel::kEmpty,
                                                            itemsLevel::kEmpty};
// What each entry of Ziele marks: the own floors, the enemy floors, and the pointer.
enum Target { kOwnSide, kEnemySide, kPointer };

Animator* animator_of(const ObjectRef& object) {
    GameObject* o = object.get();
    return o ? o->get<Animator>() : nullptr;
}

bool plain_name(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }

}  // namespace

// --- scene start and the cooldown ---

void itemsLevel::Start() {
    Selected.resize(kSlots, kEmpty);
    for (int slot = 1; slot <= kSlots; ++slot) {
        const std::size_t at = static_cast<std::size_t>(slot - 1);
        Selected[at] = engine().has_store() ? seed_int(store(), keys::ItemSelected(slot), kDefaultSlots[at]) : kDefaultSlots[at];
        const int item = Selected[at];
        if (item != kEmpty && (item < 0 || item > kLastItem))
            log().warning(fmt::format("item bar: stored {} {} is no item (0 to {}, or {} for empty); the slot does nothing",
                                      keys::ItemSelected(slot), item, kLastItem, kEmpty));
    }
    show_armed();
    start_routine(Wait());
}

Routine itemsLevel::Wait() {
    ++pending_waits_;
    cooldown_from_ = time().game;
    cooldown_until_ = cooldown_from_ + (Ja == 1 ? kReopenDelay : 0) + Zeit;
    if (Ja == 1) co_await wait(kReopenDelay);
    Ja = 1;
    co_await wait(Zeit);
    --pending_waits_;
    if (Audio) Audio->Play();
    const int shown = layout();
    const std::size_t at = static_cast<std::size_t>(shown);
    if (at < ItemsAusw.size())
        if (GameObject* o = ItemsAusw[at].get()) o->set_active(true);
    if (at < animItem.size())
        if (Animator* a = animator_of(animItem[at])) a->SetBool(std::string(kReady), true);
    shown_ = true;
    Auswaehlen = true;
    show_armed();
}

int itemsLevel::layout() const {
    if (item_in_slot(3) == kEmpty) return 0;
    if (item_in_slot(4) == kEmpty) return 1;
    return 2;
}

void itemsLevel::Update() {
    // Floors fall while an item is armed.
    if (armed() >= 0) show_floor_markers();
    // The cooldown fills while the bar is closed.
    if (!Abklingen) return;
    GameObject* fill = Abklingen.object().get();
    const bool cooling = pending_waits_ > 0 && !shown_;
    if (fill->active_self() != cooling) fill->set_active(cooling);
    if (!cooling) return;
    const double span = cooldown_until_ - cooldown_from_;
    const double done = span > 0 ? (time().game - cooldown_from_) / span : 1;
    Abklingen->fillAmount = static_cast<float>(std::clamp(done, 0.0, 1.0));
}

// --- slot taps ---

int itemsLevel::item_in_slot(int slot) const {
    if (slot < 1 || slot > kSlots || static_cast<std::size_t>(slot) > Selected.size()) return kEmpty;
    return Selected[static_cast<std::size_t>(slot - 1)];
}

void itemsLevel::Item1() { tap(1); }
void itemsLevel::Item2() { tap(2); }
void itemsLevel::Item3() { tap(3); }
void itemsLevel::Item4() { tap(4); }

void itemsLevel::tap(int slot) {
    if (!Auswaehlen) return;
    switch (item_in_slot(slot)) {
        case kHeal: arm(Heal, slot); break;
        case kShield: arm(Shield, slot); break;
        case kFreeze: arm(Freeze, slot); break;
        case kFire: arm(Fire, slot); break;
        case kPoison: arm(Poison, slot); break;
        case kLightning: arm(Lightning, slot); break;
        case kGeschenk: arm(Geschenk, slot); break;
        case kTornado:
            disarm();
            instantiate(TornadoObj, kTornadoStart, 0);
            close();
            break;
        case kKomet:
            disarm();
            instantiate(KometObj, kKometStart, 0);
            close();
            break;
        default: break;  // an empty slot, or an index the bar does not know
    }
}

void itemsLevel::arm(bool& flag, int slot) {
    // The last slot tapped wins.
    disarm();
    flag = true;
    armed_slot_ = slot;
    show_armed();
}

void itemsLevel::disarm() {
    Heal = Shield = Freeze = Fire = Poison = Lightning = Geschenk = false;
    armed_slot_ = 0;
    show_armed();
}

int itemsLevel::armed() const {
    const std::array<bool, 9> flags{Heal, Shield, Freeze, Fire, Poison, false, Lightning, false, Geschenk};
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) return static_cast<int>(i);
    return -1;
}

void itemsLevel::close_display() {
    if (anim) anim->SetTrigger(std::string(kClosing));
    for (const ObjectRef& each : animItem)
        if (Animator* a = animator_of(each)) a->SetBool(std::string(kReady), false);
    shown_ = false;
    start_routine(Wait());
    if (Audio2) Audio2->Play();
    show_armed();
}

void itemsLevel::close() {
    close_display();
    Auswaehlen = false;
}

void itemsLevel::Item() { close_display(); }

void itemsLevel::show_armed() {
    // The ring on the armed slot of every layout, and the markers over the
    // floors the armed item can be used on.
    for (const ObjectRef& each : ItemsAusw) {
        GameObject* shown = each.get();
        if (!shown) continue;
        for (int slot = 1; slot <= kSlots; ++slot)
            if (GameObject* ring = shown->find_child(item_names::BarSlot(slot) + "/" + std::string(item_names::ArmedMarker)))
                ring->set_active(slot == armed_slot_);
    }
    const bool own = Heal || Shield;
    const bool enemy = Freeze || Fire || Poison || Lightning || Geschenk;
    for (std::size_t at = 0; at < Ziele.size(); ++at) {
        const bool shown = at == kOwnSide ? own : at == kEnemySide ? enemy : own || enemy;
        if (GameObject* markers = Ziele[at].get()) markers->set_active(shown);
    }
    show_floor_markers();
}

void itemsLevel::show_floor_markers() {
    // Only the floors standing now are marked.
    GameObject* tower = world().find(item_names::EnemyTower);
    for (std::size_t side : {kOwnSide, kEnemySide}) {
        GameObject* markers = side < Ziele.size() ? Ziele[side].get() : nullptr;
        if (!markers || !markers->active_self()) continue;
        for (int floor = 1; floor <= kMarkedFloors; ++floor) {
            GameObject* marker = markers->find_child(item_names::FloorMarker(floor));
            if (!marker) continue;
            const bool stands = side == kOwnSide ? world().find(item_names::PlayerFloor(floor)) != nullptr
                                                 : tower && tower->find_child(item_names::EnemyFloor(floor)) != nullptr;
            if (marker->active_self() != stands) marker->set_active(stands);
        }
    }
}

// --- floor taps ---

void itemsLevel::MeinTurmAuswaehlen(const std::string& name) {
    if (!Heal && !Shield) return;
    // Only one of the player's own floors takes a heal or a shield.
    GameObject* floor = plain_name(name) ? world().find(name) : nullptr;
    const Health* health = floor ? floor->get<Health>() : nullptr;
    if (!health || health->Gegner) floor = nullptr;
    Ausgewaehlt = floor;
    if (!floor) return;  // the item stays armed
    put(Heal ? HealObj : ShieldObj, *floor, kOwnFloorDepth, true);
    disarm();
    close();
}

void itemsLevel::GegnerTurmAuswaehlen(const std::string& name) {
    if (!Freeze && !Fire && !Poison && !Lightning && !Geschenk) return;
    GameObject* tower = world().find(item_names::EnemyTower);
    GameObject* floor = tower && plain_name(name) ? tower->find_child(name) : nullptr;
    if (!floor) return;  // the item stays armed
    Ausgewaehlt = floor;
    if (Freeze) put(FreezeObj, *floor, kEnemyFloorDepth, true);
    else if (Fire) put(FireObj, *floor, kEnemyFloorDepth, true);
    else if (Poison) put(PoisonObj, *floor, kEnemyFloorDepth, true);
    else if (Lightning) put(LightningObj, *floor, kEnemyFloorDepth, false);
    else if (!world().find_with_tag(tags::BossTower2)) return;  // no top piece to throw the gift from
    else throw_gift(*floor);
    disarm();
    close();
}

void itemsLevel::put(const TemplateRef& what, GameObject& floor, float depth, bool attached) {
    const Vec3 at = floor.position();
    instantiate(what, {at.x, at.y, depth}, 0, attached ? &floor : nullptr);
}

void itemsLevel::throw_gift(GameObject& floor) {
    // Thrown from the player's top piece, aimed at the floor and raised for the throw.
    const GameObject* top = world().find_with_tag(tags::BossTower2);
    const Vec3 from = top->position();
    const ObjectRef copy = instantiate(GeschenkObj, {from.x, from.y, kGiftDepth}, 0);
    GameObject* thrower = copy.get();
    GameObject* aiming = thrower ? thrower->find_child(item_names::AimingPart) : nullptr;
    if (!aiming) return;
    const Vec3 to = floor.position();
    const Vec3 at = aiming->position();
    aiming->set_rotation(std::atan2(to.y - at.y, to.x - at.x) * kRadToDeg + kGiftRaise);
}

}  // namespace korvalin
