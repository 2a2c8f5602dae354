#include "battle/level_tuerme.h"

#include <fmt/format.h>

#include <array>
#include <charconv>

#include "battle/aiming.h"
#include "battle/enemy_item_targets.h"
#include "battle/object_names.h"
#include "battle/weapon_slowdown.h"
#include "platform/core/blueprint.h"
#include "platform/core/engine.h"
#include "platform/core/list_entry.h"
#include "progress/keys.h"
#include "progress/saved_tower.h"
#include "progress/store_idioms.h"
#include "progress/stored_range.h"

namespace korvalin {

namespace {

// Slot 0 holds the ground floor, "Tower 1".
std::string floor_name(int slot) { return names::PlayerFloor(slot + 1); }

GameObject* object_at(const std::vector<ObjectRef>& list, int index) {
    const ObjectRef* ref = entry(list, index);
    return ref ? ref->get() : nullptr;
}

}  // namespace

// --- scene start ---

void LevelTuerme::Start() {
    SaveStore& saves = store();
    // Scratch keys left over from an earlier level. "WaffeS" is written below
    // before anything reads it: that write replaces the old value, and an
    // erase first would cost a second commit for the same outcome.
    for (const std::string& key : {keys::Schiessen(ID), keys::Name(ID)})
        if (saves.Exists(key)) saves.Erase(key, SaveStore::kDefaultFile);

    const SavedTower saved(saves, log(), fmt::format("slot {}", ID));
    Waffe = saved.weapon(ID).or_keep(Waffe);
    TurmUpgrade = saved.material(ID).or_keep(TurmUpgrade);
    // Every slot reads the same key; the ground slot alone reports it.
    Tuerme = saved.floors(ID == 0).or_keep(Tuerme);
    saves.WriteInt(keys::WaffeS(ID), Waffe);
    read_into(saves, keys::Shoottime(ID), Shoottime);
    Shoottime = fit_stored_interval(log(), fmt::format("slot {}", ID), keys::Shoottime(ID), Shoottime);

    repeat(0, kCheckPeriod, [this] { check_slot(); });

    Waffe = tower::carried_kind(ID, Waffe);
    Shoottime /= tower::interval_divisor(Waffe);

    if (ID != tower::kTopPlace && ID <= Tuerme) build_floor();
    if (ID == Tuerme + 1) place_top_piece();
}

void LevelTuerme::build_floor() {
    const Vec3 at = object().position();
    const TemplateRef* model = entry(Turm, TurmUpgrade);
    if (!model) return;
    Tower = instantiate(*model, at, 0);
    if (!Tower) return;
    Tower->set_name(floor_name(ID));
    if (UI) UI->set_active(true);
    if (Waffe <= 0) return;
    const TemplateRef* weapon = entry(Waffen, Waffe - 1);
    if (!weapon) return;
    const GameObject* place = object_at(WaffeTrans, ID);
    const Vec3 p = place ? place->position() : at;
    // Each floor's weapon is drawn one step nearer than the one below it.
    Weapon = instantiate(*weapon, {p.x, p.y, at.z - static_cast<float>(ID + 1)}, 0, Tower.get());
    if (Weapon) Weapon->set_name(std::string(names::Weapon));
}

void LevelTuerme::place_top_piece() {
    const Vec3 at = object().position();
    instantiate(BossTurm, {at.x, at.y - kTopPieceDrop, kTopPieceDepth}, 0);
}

// --- taps ---

void LevelTuerme::Auswaehlen() {
    if (!world().find(floor_name(ID)) || !Auswahl) return;
    show_marker(true);
    // Only a floor with a weapon can be given a target.
    if (Waffe > 0) Auswahlbool = true;
}

void LevelTuerme::Abwählen() {
    show_marker(false);
    Auswahlbool = false;
}

void LevelTuerme::GegnerTurm(const std::string& name) {
    if (!Auswahlbool || !Auswahl) return;
    GameObject* floor = enemy_floor(name);
    if (!floor) return;
    name2 = name;
    store().WriteText(keys::Name(ID), name);
    Target = floor;
    if (GameObject* weapon = Weapon.get()) take_weapon_parts(*weapon);
    aim();
    show_marker(false);
    Auswahlbool = false;
    if (tower::is_laser(Waffe)) {
        if (GameObject* beam = beam_object()) beam->set_active(true);
        take_beam();
        set_beam_start();
        set_beam_end();
    }
    // A floor already shooting keeps its rhythm and fires at the new target from its next shot.
    if (!Ja) {
        Ja = true;
        store().WriteBool(keys::Schiessen(ID), true);
        co = start_routine(Shoot());
    }
}

// --- shooting ---

GameObject* LevelTuerme::enemy_floor(const std::string& name) const {
    GameObject* tower = world().find(names::EnemyTower);
    if (!tower || name.empty() || name.find('/') != std::string::npos) return nullptr;
    return tower->find_child(name);
}

bool LevelTuerme::target_holds() const {
    // The target may have fallen, or the enemy floors may have moved down so
    // that another floor now bears the name aimed at.
    GameObject* target = Target.get();
    return target && Weapon && enemy_floor(name2) == target;
}

bool LevelTuerme::owns_floor() const {
    GameObject* floor = Tower.get();
    return floor && floor->name() == floor_name(ID);
}

void LevelTuerme::take_weapon_parts(GameObject& weapon) {
    Waffedrehen = weapon.find_child(names::TurningPart);
    FirePoint = Waffedrehen ? Waffedrehen->find_child(names::Muzzle) : nullptr;
}

void LevelTuerme::aim() {
    GameObject* target = Target.get();
    GameObject* turning = Waffedrehen.get();
    if (target && turning) aiming::turn_toward(*turning, *target);
}

void LevelTuerme::fire() {
    GameObject* muzzle = FirePoint.get();
    const TemplateRef* shot = entry(Muni, Waffe - 1);
    if (!muzzle || !shot) return;
    const Vec3 at = muzzle->position();
    const float rotation = muzzle->rotation();
    instantiate(*shot, {at.x, at.y, kShotDepth}, rotation);
    if (tower::is_laser(Waffe)) return;
    if (const TemplateRef* flash = entry(Particle, Waffe - 1)) instantiate(*flash, {at.x, at.y, kFlashDepth}, rotation);
}

void LevelTuerme::stop_firing() {
    Ja = false;
    store().WriteBool(keys::Schiessen(ID), false);
    if (tower::is_laser(Waffe))
        if (GameObject* beam = beam_object()) beam->set_active(false);
}

Routine LevelTuerme::Shoot() {
    while (Ja) {
        if (!target_holds()) {
            // The floor must be given a new target.
            stop_firing();
            co_return;
        }
        // A lower slot has just taken this floor over; this slot's own check
        // ends its shooting state, and the floor fires from its new slot only.
        if (!owns_floor()) co_return;
        if (Shootbool) fire();     // frozen: the rhythm goes on without shots
        co_await wait(Shoottime);  // read anew each time: currents change it
    }
}

Routine LevelTuerme::AimIn() {
    for (int turn = 0; turn < kAimTurns; ++turn) {
        co_await wait(kAimStep);
        aim();  // the floor is still falling into place
    }
    co = start_routine(Shoot());
}

Routine LevelTuerme::BeamFollow() {
    for (int step = 0; step < kBeamSteps; ++step) {
        if (step > 0) co_await wait(kBeamStep);
        set_beam_start();
    }
    set_beam_end();
}

Routine LevelTuerme::SelectBlock() {
    co_await wait(kSelectBlock);
    Auswahl = true;
}

// --- the laser beam ---

GameObject* LevelTuerme::beam_object() const {
    GameObject* turning = Waffedrehen.get();
    return turning ? turning->find_child(names::Beam) : nullptr;
}

void LevelTuerme::take_beam() {
    GameObject* beam = beam_object();
    if (!beam) return;
    // Kept once taken; taken anew when this slot's weapon is another one.
    if (linerenderer && linerenderer.object() == beam->ref()) return;
    linerenderer = Ref<Line>(beam->ref(), beam->get<Line>());
}

void LevelTuerme::set_beam_start() {
    GameObject* muzzle = FirePoint.get();
    if (linerenderer && muzzle) aiming::beam_from(*linerenderer, *muzzle);
}

void LevelTuerme::set_beam_end() {
    GameObject* target = Target.get();
    if (linerenderer && target) aiming::beam_to(*linerenderer, *target);
}

void LevelTuerme::show_marker(bool shown) {
    if (GameObject* marker = object_at(AuswaehlenObj, TurmUpgrade)) marker->set_active(shown);
}

// --- the slot check: floors falling into place ---

void LevelTuerme::check_slot() {
    if (ID == tower::kTopPlace) return;
    GameObject* named = world().find(floor_name(ID));
    if (named && named == Tower.get()) return;

    // The floor is gone, or its name now belongs to the floor that dropped
    // into its place. Whatever this slot was firing ends here: the floor it
    // takes over fires from this slot through one new routine only.
    const bool was_shooting = Ja;
    Ja = false;
    stop_routine(co);
    stop_routine(aim_in_);
    stop_routine(beam_follow_);

    GameObject* above = world().find(floor_name(ID + 1));
    if (!above) {
        // The selection went with the floor.
        Abwählen();
        return;
    }
    take_over(*above, was_shooting);
}

void LevelTuerme::take_over(GameObject& floor, bool was_shooting) {
    SaveStore& saves = store();
    Auswahl = false;
    const GameObject* material = floor.find_child(names::MaterialChild);
    Tag = material ? material->tag() : std::string{};
    Tower = &floor;
    floor.set_name(floor_name(ID));
    Ja2 = was_shooting;

    // The floor's shooting state and target come down with it. A floor that
    // was never given a target has neither key, and then neither may this
    // slot keep those of the floor that went: a later shift would pass them
    // on and set a floor firing that the player never aimed.
    const std::string shooting_above = keys::Schiessen(ID + 1);
    if (saves.Exists(shooting_above)) {
        Ja = saves.ReadBool(shooting_above);
        saves.WriteBool(keys::Schiessen(ID), Ja);
        saves.Erase(shooting_above, SaveStore::kDefaultFile);
    } else if (saves.Exists(keys::Schiessen(ID))) {
        saves.Erase(keys::Schiessen(ID), SaveStore::kDefaultFile);
    }
    const std::string target_above = keys::Name(ID + 1);
    if (saves.Exists(target_above)) {
        name2 = saves.ReadText(target_above);
        Target = enemy_floor(name2);
        saves.WriteText(keys::Name(ID), name2);
        saves.Erase(target_above, SaveStore::kDefaultFile);
    } else if (saves.Exists(keys::Name(ID))) {
        saves.Erase(keys::Name(ID), SaveStore::kDefaultFile);
    }

    const Vec3 at = floor.position();
    floor.set_position({at.x, at.y, at.z - kShiftDepthStep});
    Abwählen();  // a selection of the floor that was here ends with it
    TurmUpgrade = material_from_tag(Tag);
    Tuerme = ID;
    enemy_item_targets(engine()).Tuerme = ID;

    const std::string kind_above = keys::WaffeS(ID + 1);
    if (saves.Exists(kind_above)) {
        Waffe = checked(kind_above, saves.ReadInt(kind_above), 0, tower::kWeaponKinds);
        saves.WriteInt(keys::WaffeS(ID), Waffe);
        saves.Erase(kind_above, SaveStore::kDefaultFile);
    }

    // Selecting waits until the floor has settled, with or without a weapon.
    stop_routine(select_block_);
    select_block_ = start_routine(SelectBlock());

    GameObject* weapon = floor.find_child(names::Weapon);
    if (Waffe > 0 && weapon) {
        Weapon = weapon;
        take_weapon_parts(*weapon);
        if (ID == 0) weapon->local().position = kGroundWeaponPlace;
        // The old routine was stopped above, so a shooting floor gets exactly
        // one new one: it turns toward its target first, then fires.
        if (Ja) {
            aim_in_ = start_routine(AimIn());
            if (tower::is_laser(Waffe)) {
                take_beam();
                beam_follow_ = start_routine(BeamFollow());
            }
        }
        return;
    }
    // A floor without a weapon model cannot go on shooting.
    if (Ja) {
        Ja = false;
        saves.WriteBool(keys::Schiessen(ID), false);
    }
}

// --- freeze and current contacts ---

void LevelTuerme::OnTriggerEnter(GameObject& other) {
    WeaponSlowdown(Shootbool, Shoottime, Shoottime2, Blitz).contact_begins(other);
}

void LevelTuerme::OnTriggerExit(GameObject& other) {
    WeaponSlowdown(Shootbool, Shoottime, Shoottime2, Blitz).contact_ends(other);
}

// --- stored values that do not fit ---

int LevelTuerme::checked(std::string_view what, int value, int lowest, int highest) {
    return fit_stored(log(), fmt::format("slot {}", ID), what, value, lowest, highest);
}

int LevelTuerme::material_from_tag(const std::string& tag) {
    // The floor model's child "Tag" holds its material level + 1 ("1".."8").
    int number = 0;
    const char* end = tag.data() + tag.size();
    const auto [stop, error] = std::from_chars(tag.data(), end, number);
    if (tag.empty() || error != std::errc{} || stop != end) {
        log().warning(fmt::format("slot {}: floor \"{}\" has material tag \"{}\", not a number; using material 0", ID,
                                  floor_name(ID), tag));
        return 0;
    }
    return checked("material tag", number, 1, tower::kMaterials) - 1;
}

// --- load-time check ---

std::optional<std::string> LevelTuerme::validate(const ComponentBlueprint& blueprint) {
    struct Need {
        std::string_view field;
        std::size_t count;
        bool lasers_may_be_empty;
    };
    constexpr std::array<Need, 6> needs{{
        {"Turm", tower::kMaterials, false},
        {"Waffen", tower::kWeaponKinds, false},
        {"Muni", tower::kWeaponKinds, false},
        {"Particle", tower::kWeaponKinds, true},  // the laser kinds have no muzzle flash
        {"AuswaehlenObj", tower::kMaterials, false},
        {"WaffeTrans", tower::kPlaces, false},
    }};
    for (const Need& need : needs) {
        const FieldAssign* given = nullptr;
        for (const FieldAssign& f : blueprint.fields)
            if (f.field->name == need.field) given = &f;
        if (!given) return fmt::format("a tower slot needs {} ({} entries)", need.field, need.count);
        std::vector<bool> present;
        if (const auto* list = std::get_if<std::vector<TemplateRef>>(&given->value))
            for (const TemplateRef& t : *list) present.push_back(static_cast<bool>(t));
        else
            for (const ObjectBlueprint* target : given->targets) present.push_back(target != nullptr);
        if (present.size() != need.count)
            return fmt::format("a tower slot needs {} entries in {}, not {}", need.count, need.field, present.size());
        for (std::size_t i = 0; i < present.size(); ++i) {
            const bool may_be_empty = need.lasers_may_be_empty && tower::is_laser(static_cast<int>(i) + 1);
            if (!present[i] && !may_be_empty) return fmt::format("a tower slot's {} entry {} is empty", need.field, i);
        }
    }
    bool has_top_piece = false;
    for (const FieldAssign& f : blueprint.fields)
        if (f.field->name == "BossTurm")
            if (const auto* t = std::get_if<TemplateRef>(&f.value)) has_top_piece = static_cast<bool>(*t);
    if (!has_top_piece) return "a tower slot needs its top piece (BossTurm)";
    return std::nullopt;
}

}  // namespace korvalin
