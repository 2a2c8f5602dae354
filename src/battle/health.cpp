#include "battle/health.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "battle/tags.h"
#include "platform/core/blueprint.h"
#include "platform/core/engine.h"
#include "progress/item_upgrades.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

namespace {

constexpr std::string_view kBarShown = "1";  // the bar animator's bool
constexpr double kBarSeconds = 3;
constexpr float kUntouchable = 99999;

// Fire and poison damage over time.
constexpr double kFirePeriod = 2;
constexpr double kPoisonPeriod = 1;
// A bought fire or poison damage upgrade level L makes an enemy floor's tick
// L x 7.5 + 1.5 (fire) or L x 15 + 1.5 (poison).
constexpr float kFireUpgradeScale = 7.5f;
constexpr float kPoisonUpgradeScale = 15;
constexpr float kDotUpgradeBase = 1.5f;

constexpr float kGiftDamage = 20;
constexpr float kStrikeFireDamage = 3;  // a lightning item that sets the floor on fire

// Where effect copies sit in depth (smaller is drawn in front).
constexpr float kEffectDepth = -15;
constexpr float kFreezeDepth = -25;
constexpr float kParticleDepth = -20;

// The enemy floors' rolls subtract Items2, and their base damage adds ShootD.
using Gate = Health::Gate;
using ProjectileRow = Health::ProjectileRow;
using Effect = Health::Effect;

// Projectiles of the enemy's gunners ("GBullet1".."GBullet8") hitting a player's floor.
constexpr Health::ProjectileRows kPlayerFloorRows{{
    {1.75f, Gate::Fire, 7, Effect::SmallFire, 3},
    {2.33f, Gate::Lightning, 18, Effect::LightningFlash, 2.5f},
    {3, Gate::Fire, 2, Effect::SmallFire, 3},
    {3, Gate::Fire, 1, Effect::SmallFire, 3},
    {3.25f, Gate::Always, 30, Effect::Frozen, 0},
    {3.5f, Gate::Always, 33, Effect::PoisonCloud, 0},
    {3.75f, Gate::Lightning, 35, Effect::LightningFlash, 4},
    {4, Gate::Always, 45, Effect::Frozen, 0},
}};

// Projectiles of the player's weapons ("Bullet1".."Bullet8") hitting an enemy floor.
constexpr Health::ProjectileRows kEnemyFloorRows{{
    {1.66f, Gate::Fire, 7, Effect::SmallFire, 1.75f},
    {2.33f, Gate::Lightning, 20, Effect::LightningFlash, 2},
    {3.05f, Gate::Fire, 2, Effect::SmallFire, 3},
    {3.15f, Gate::Fire, 1, Effect::SmallFire, 3},
    {3.25f, Gate::Always, 30, Effect::Frozen, 0},
    {3.5f, Gate::Always, 33, Effect::PoisonCloud, 0},
    {3.7f, Gate::Lightning, 35, Effect::LightningFlash, 4},
    {4, Gate::Always, 45, Effect::Frozen, 0},
}};

constexpr float kPlayerKometDamage = 13.3f;

// Damage stages: stage i+1 shows while M / kStageLower[i] < L <= M / kStageUpper[i];
// the last stage reaches down to 0 (exclusive).
constexpr std::array<float, 5> kStageUpper{1.125f, 1.75f, 2.5f, 5, 13};
constexpr std::array<float, 4> kStageLower{1.75f, 2.5f, 5, 13};

// Which of the six pictures the hit points call for: 1-5, or 0 while the
// floor is above every stage (or at zero and below).
int stage_for(float max, float hp) {
    for (std::size_t i = 0; i < kStageUpper.size(); ++i) {
        const float upper = max / kStageUpper[i];
        const float lower = i < kStageLower.size() ? max / kStageLower[i] : 0.0f;
        if (lower < hp && hp <= upper) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace

void Health::Start() {
    Leben_ = Leben;
    if (Slider_) {
        Slider_->maxValue = Leben_;
        Slider_->SetWithoutNotify(Leben_);
    }
    derive_modifiers();
    GameObject* camera = world().find_with_tag(tags::MainCamera);
    animCam = camera ? Ref<Animator>(camera->ref(), camera->get<Animator>()) : Ref<Animator>{};
}

void Health::derive_modifiers() {
    if (Gegner) derive_enemy_modifiers();
    else derive_player_modifiers();
}

const Health::ProjectileRows& Health::projectile_rows() const { return Gegner ? kEnemyFloorRows : kPlayerFloorRows; }

void Health::derive_player_modifiers() { Heal = upgrade_level(store(), log(), keys::ItemUpgrade("1"), Heal) * 15 + 10; }

void Health::derive_enemy_modifiers() {
    const SaveStore& saves = store();
    Level = read_or(saves, keys::Level, 0);
    Heal = Heal * static_cast<float>(Level / 10);  // once per full ten levels won
    TornadoDamage = upgrade_level(saves, log(), keys::ItemUpgrade("7"), TornadoDamage) * 15 + 25;
    LightningDamage = upgrade_level(saves, log(), keys::ItemUpgrade("8"), LightningDamage) * 20 + 10;
    KometDamage = upgrade_level(saves, log(), keys::ItemUpgrade("9a"), KometDamage);
    // The player's fire and poison damage upgrades: without a purchase the
    // ticks keep their fixed amounts.
    if (saves.Exists(keys::ItemUpgrade("4")))
        fire_tick_ = upgrade_level(saves, log(), keys::ItemUpgrade("4"), 0) * kFireUpgradeScale + kDotUpgradeBase;
    if (saves.Exists(keys::ItemUpgrade("6a")))
        poison_tick_ = upgrade_level(saves, log(), keys::ItemUpgrade("6a"), 0) * kPoisonUpgradeScale + kDotUpgradeBase;
    // One sampled player floor (0-3) sets both the effect-roll bonus and the damage bonus.
    const int sampled = random().range(0, 4);
    const std::string effect_fill = keys::Fillamount3(sampled);
    if (saves.Exists(effect_fill)) Items = saves.ReadFloat(effect_fill) * 10;
    Items2 = static_cast<int>(Items);
    const std::string damage_fill = keys::Fillamount1(sampled);
    if (saves.Exists(damage_fill)) ShootD = saves.ReadFloat(damage_fill) * 0.25f;
}

void Health::OnTriggerEnter(GameObject& other) {
    // A floor already falling apart this frame takes nothing more.
    if (object().destroy_pending()) return;
    const std::string& tag = other.tag();
    if (!reacts_to(tag)) {
        check_stage_and_zero();
        return;
    }
    if (tag == tags::Heal) {
        Leben = std::min(Leben + Heal, Leben_);
        update_bar();
    }
    if (tag == tags::Fire) {
        Firebool = true;
        start_routine(FireRoutine());
    }
    if (tag == tags::Poison) {
        Poisonbool = true;
        start_routine(PoisonRoutine());
    }
    if (tag == tags::Tornado) {
        Leben -= TornadoDamage;
        shake(tags::ShakeStrong);
        update_bar();
    }
    if (tag == tags::Shield) BulletDamage = false;
    if (tag == tags::Geschenk) {
        Leben -= kGiftDamage;
        update_bar();
    }
    if (tag == tags::Lightning) {
        Leben -= LightningDamage;
        update_bar();
        shake(tags::ShakeStrong);
        const int strike = random().range(1, 4);
        if (strike == 2 && Fire) {
            Leben -= kStrikeFireDamage;
            put_effect(Effect::SmallFire);
        } else if (strike == 1 && Lightning) {
            put_effect(Effect::LightningFlash);
        }
    }
    if (BulletDamage) apply_projectile(tag);
    check_stage_and_zero();
}

void Health::OnTriggerExit(GameObject& other) {
    // One flag per kind, no count: the end of any one contact clears it.
    if (other.compare_tag(tags::Shield)) BulletDamage = true;
    if (other.compare_tag(tags::Fire)) Firebool = false;
    if (other.compare_tag(tags::Poison)) Poisonbool = false;
}

void Health::AddHealth() { Leben = kUntouchable; }

void Health::apply_projectile(const std::string& tag) {
    if (tag == tags::Komet) {
        Leben -= Gegner ? 10 * (KometDamage + 1) : kPlayerKometDamage;
        update_bar();
        return;
    }
    // Each side is hurt only by the other side's projectiles.
    const ProjectileRows& rows = projectile_rows();
    for (int kind = 1; kind <= static_cast<int>(rows.size()); ++kind) {
        if (tag != (Gegner ? tags::Bullet(kind) : tags::GBullet(kind))) continue;
        const ProjectileRow& row = rows[static_cast<std::size_t>(kind - 1)];
        Leben -= row.base + projectile_bonus();
        update_bar();
        const bool open = row.gate == Gate::Always || (row.gate == Gate::Fire && Fire) ||
                          (row.gate == Gate::Lightning && Lightning);
        if (!open) return;
        const int bound = row.bound + (row.gate == Gate::Fire ? randFire : 0) - roll_reduction();
        if (!effect_roll(bound)) return;
        // The extra damage shows on the bar at its next update.
        Leben -= row.extra;
        put_effect(row.effect);
        return;
    }
}

bool Health::effect_roll(int bound) {
    // The effect comes on a 1 from 1 up to (not including) the bound. A bound
    // of 1 or less (a small randFire against a large Items2) leaves nothing
    // else to draw: the effect always happens, and no number is drawn.
    if (bound <= 1) return true;
    return random().range(1, bound) == 1;
}

void Health::put_effect(Effect effect) {
    const Vec3 at = object().position();
    GameObject* floor = &object();
    auto put = [&](const TemplateRef& what, Vec3 where, ObjectRef& remembered) {
        if (what) remembered = instantiate(what, where, 0, floor);
    };
    switch (effect) {
        case Effect::SmallFire: put(FireLittle, {at.x + verschiebung, at.y - 1, kEffectDepth}, FireLittleObj); break;
        case Effect::LightningFlash: put(LightningObj, {at.x, at.y, kEffectDepth}, LightningObj2); break;
        case Effect::Frozen: put(Freeze, {at.x, at.y, kFreezeDepth}, FreezeObj); break;
        case Effect::PoisonCloud: put(Poison, {at.x, at.y, kEffectDepth}, PoisonObj); break;
        case Effect::None: break;
    }
}

void Health::check_stage_and_zero() {
    const int stage = stage_for(Leben_, Leben);
    if (stage > 0 && static_cast<std::size_t>(stage) < Obj.size()) {
        GameObject* picture = Obj[static_cast<std::size_t>(stage)].get();
        if (picture && !picture->active_self()) {
            for (const ObjectRef& each : Obj)
                if (each) each->set_active(false);
            picture->set_active(true);
            if (AudioRiss) AudioRiss->Play();
        }
    }
    if (Leben > 0 || object().destroy_pending()) return;
    const Vec3 at = object().position();
    if (Particle) instantiate(Particle, {at.x, at.y, kParticleDepth}, 0);
    on_falling();
    for (ObjectRef* effect : {&FireLittleObj, &LightningObj2, &PoisonObj})
        if (GameObject* copy = effect->get()) destroy(*copy);
    destroy(object());
}

void Health::update_bar() {
    if (SlideJa) stop_routine(co);
    co = start_routine(SliderC());
    if (Slider_) Slider_->SetWithoutNotify(Leben);
}

void Health::shake(std::string_view trigger) {
    if (animCam) animCam->SetTrigger(std::string(trigger));
}

Routine Health::SliderC() {
    SlideJa = true;
    if (SlideAnim) SlideAnim->SetBool(std::string(kBarShown), true);
    co_await wait(kBarSeconds);
    SlideJa = false;
    if (SlideAnim) SlideAnim->SetBool(std::string(kBarShown), false);
}

Routine Health::FireRoutine() {
    while (Firebool && Fire) {
        Leben -= fire_tick_;
        update_bar();
        shake(tags::ShakeLight);
        co_await wait(kFirePeriod);
        check_stage_and_zero();
        if (object().destroy_pending()) co_return;
    }
}

Routine Health::PoisonRoutine() {
    while (Poisonbool) {
        Leben -= poison_tick_;
        update_bar();
        shake(tags::ShakeLight);
        co_await wait(kPoisonPeriod);
        check_stage_and_zero();
        if (object().destroy_pending()) co_return;
    }
}

std::optional<std::string> Health::validate(const ComponentBlueprint& blueprint) {
    std::size_t pictures = 0;
    std::vector<std::string> given;  // template fields that name a template
    for (const FieldAssign& f : blueprint.fields) {
        if (f.field->name == "Obj") {
            if (f.targets.size() != kPictures)
                return fmt::format("a floor needs {} damage-stage pictures (Obj), not {}", kPictures, f.targets.size());
            for (const ObjectBlueprint* target : f.targets) pictures += target != nullptr;
        }
        if (const auto* t = std::get_if<TemplateRef>(&f.value); t && *t) given.push_back(f.field->name);
    }
    if (pictures != kPictures)
        return fmt::format("a floor needs {} damage-stage pictures (Obj), not {}", kPictures, pictures);
    for (const char* needed : {"FireLittle", "LightningObj", "Poison", "Freeze", "Particle"})
        if (std::find(given.begin(), given.end(), needed) == given.end())
            return fmt::format("a floor needs its effect template {}", needed);
    return std::nullopt;
}

}  // namespace korvalin
