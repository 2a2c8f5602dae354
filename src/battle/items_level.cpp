#include "battle/items_level.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "battle/health.h"
#include "battle/object_names.h"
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
        Selected[at] = engine().has_store() ? seed_int(store(), keys::ItemSelected(slot), kDefaultSlots[at])
                                            : kDefaultSlots[at];
        const int item = Selected[at];
        if (item != kEmpty && (item < 0 || item > kLastItem))
            log().warning(
                fmt::format("item bar: stored {} {} is no item (0 to {}, or {} for empty); the slot does nothing",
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
    show_layout();
    Auswaehlen = true;
    show_armed();
}

void itemsLevel::show_layout() {
    const std::size_t at = static_cast<std::size_t>(layout());
    if (at < ItemsAusw.size())
        if (GameObject* o = ItemsAusw[at].get()) o->set_active(true);
    if (at < animItem.size())
        if (Animator* a = animator_of(animItem[at])) a->SetBool(std::string(kReady), true);
    shown_ = true;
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
        case kTornado: use_at_once(kTornado, TornadoObj, kTornadoStart); break;
        case kKomet: use_at_once(kKomet, KometObj, kKometStart); break;
        default: break;  // an empty slot, or an index the bar does not know
    }
}

void itemsLevel::use_at_once(int item, const TemplateRef& what, Vec3 at) {
    if (ItemBarArena* a = arena()) {
        if (!a->use(item, nullptr)) return;
    } else {
        instantiate(what, at, 0);
    }
    disarm();
    close();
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

void itemsLevel::Item() {
    if (!guided_) close_display();  // the guide keeps its bar open
}

// --- the guided first battle ---

void itemsLevel::Guide(const std::vector<int>& items) {
    // The running cooldown is stopped but still counts, so the charge keeps
    // filling to full and stays there until the guide shows the slots.
    stop_all_routines();
    Selected = items;
    Selected.resize(kSlots, kEmpty);
    disarm();
    Auswaehlen = false;
    guided_ = true;
    // The guide's pages say when the bar closes: no X of its own meanwhile.
    for (const ObjectRef& each : ItemsAusw)
        if (GameObject* layout = each.get())
            if (GameObject* x = layout->find_child(names::BarCloseControl)) x->set_active(false);
}

void itemsLevel::Present() {
    pending_waits_ = 0;
    show_layout();
    show_armed();
}

void itemsLevel::show_armed() {
    // The ring on the armed slot of every layout, and the markers over the
    // floors the armed item can be used on.
    for (const ObjectRef& each : ItemsAusw) {
        GameObject* shown = each.get();
        if (!shown) continue;
        for (int slot = 1; slot <= kSlots; ++slot)
            if (GameObject* ring = shown->find_child(names::BarSlot(slot) + "/" + std::string(names::ArmedMarker)))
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
    for (std::size_t side : {kOwnSide, kEnemySide}) {
        GameObject* markers = side < Ziele.size() ? Ziele[side].get() : nullptr;
        if (!markers || !markers->active_self()) continue;
        for (int floor = 1; floor <= kMarkedFloors; ++floor) {
            GameObject* marker = markers->find_child(names::FloorMarker(floor));
            if (!marker) continue;
            const bool stands = side == kOwnSide ? world().find(names::PlayerFloor(floor)) != nullptr
                                                 : enemy_floor(names::EnemyFloor(floor)) != nullptr;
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
    if (ItemBarArena* a = arena()) {
        if (!a->use(Heal ? kHeal : kShield, floor)) return;
    } else {
        place(Heal ? kHeal : kShield, *floor);
    }
    disarm();
    close();
}

void itemsLevel::GegnerTurmAuswaehlen(const std::string& name) {
    if (!Freeze && !Fire && !Poison && !Lightning && !Geschenk) return;
    GameObject* floor = plain_name(name) ? enemy_floor(name) : nullptr;
    if (!floor) return;  // the item stays armed
    Ausgewaehlt = floor;
    if (ItemBarArena* a = arena()) {
        const int item = Freeze ? kFreeze : Fire ? kFire : Poison ? kPoison : Lightning ? kLightning : kGeschenk;
        if (!a->use(item, floor)) return;
    } else if (Geschenk) {
        // Thrown from the player's top piece; without one there is nothing to throw from.
        const GameObject* top = world().find_with_tag(tags::BossTower2);
        if (!top) return;
        throw_gift(*top, *floor);
    } else {
        place(armed(), *floor);
    }
    disarm();
    close();
}

ItemBarArena* itemsLevel::arena() const { return object().get<ItemBarArena>(); }

GameObject* itemsLevel::enemy_floor(const std::string& name) const {
    if (const ItemBarArena* a = arena()) return a->opponent_floor(name);
    GameObject* tower = world().find(names::EnemyTower);
    return tower ? tower->find_child(name) : nullptr;
}

void itemsLevel::put(const TemplateRef& what, GameObject& floor, float depth, bool attached) {
    const Vec3 at = floor.position();
    instantiate(what, {at.x, at.y, depth}, 0, attached ? &floor : nullptr);
}

void itemsLevel::place(int item, GameObject& floor) {
    switch (item) {
        case kHeal: put(HealObj, floor, kOwnFloorDepth, true); break;
        case kShield: put(ShieldObj, floor, kOwnFloorDepth, true); break;
        case kFreeze: put(FreezeObj, floor, kEnemyFloorDepth, true); break;
        case kFire: put(FireObj, floor, kEnemyFloorDepth, true); break;
        case kPoison: put(PoisonObj, floor, kEnemyFloorDepth, true); break;
        case kLightning: put(LightningObj, floor, kEnemyFloorDepth, false); break;
        default: break;  // the others are not placed on a floor
    }
}

void itemsLevel::throw_gift(const GameObject& top, const GameObject& floor) {
    // Aimed at the floor and raised for the throw, toward whichever side the floor is on.
    const Vec3 from = top.position();
    const ObjectRef copy = instantiate(GeschenkObj, {from.x, from.y, kGiftDepth}, 0);
    GameObject* thrower = copy.get();
    GameObject* aiming = thrower ? thrower->find_child(names::AimingPart) : nullptr;
    if (!aiming) return;
    const Vec3 to = floor.position();
    const Vec3 at = aiming->position();
    const float raise = to.x >= at.x ? kGiftRaise : -kGiftRaise;
    aiming->set_rotation(std::atan2(to.y - at.y, to.x - at.x) * kRadToDeg + raise);
}

}  // namespace korvalin
