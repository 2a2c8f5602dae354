/*
 * Makes the battle components known to a type registry, pairing strings with pointers to their
 * members and methods. Each add<T>() opens the entry of one component, and the calls chained to it
 * attach its fields, its ops and, for four of the types, a validate function. The helpers in the
 * unnamed namespace share nothing but the registry handed to them, and register_battle_types runs
 * each of them once. The strings stand apart from the C++ identifiers: renaming a member here
 * leaves its string as it was, while changing the string cuts off data or bindings that still use
 * the old one. A member without an entry, such as the routine handle co of LevelWinLose and
 * LevelTuerme, cannot be reached by name through these entries.
 */
#include "battle/aim_hint.h"
#include "battle/autoplay.h"
#include "battle/bullet.h"
#include "battle/col.h"
#include "battle/destroy_component.h"
#include "battle/destroy_component_gegner.h"
#include "battle/destroy_saved.h"
#include "battle/destroy_turm.h"
#include "battle/destroy_weapon.h"
#include "battle/envirement.h"
#include "battle/enviroment_time.h"
#include "battle/events.h"
#include "battle/freeze.h"
#include "battle/geschenkangriff.h"
#include "battle/health.h"
#include "battle/items_gegner.h"
#include "battle/items_level.h"
#include "battle/komet.h"
#include "battle/level_end_hud.h"
#include "battle/level_tuerme.h"
#include "battle/level_win_lose.h"
#include "battle/levels.h"
#include "battle/meteorit.h"
#include "battle/pause_level.h"
#include "battle/replay_controls.h"
#include "battle/schiessen_gegner.h"
#include "battle/spawn_komet.h"
#include "battle/view_level.h"
#include "battle/watch_again.h"
#include "platform/core/reflection.h"

namespace korvalin {

namespace {

// Projectiles, hazards and timed removal.
void register_shots(TypeRegistry& types) {
    // The colours come as separate members with near-equal names: Yellow, YellowP and YellowObj
    // are three entries, and so are the blue and green ones. Where two members share a type the
    // compiler accepts a string paired with the wrong pointer, so compare both halves of a line
    // when adding or moving one.
    types.add<Bullet>()
        .field("speed", &Bullet::speed)
        .field("rb", &Bullet::rb)
        .field("Schwach", &Bullet::Schwach)
        .field("Gegner", &Bullet::Gegner)
        .field("Explosion", &Bullet::Explosion)
        .field("Yellow", &Bullet::Yellow)
        .field("Blue", &Bullet::Blue)
        .field("Green", &Bullet::Green)
        .field("Ex", &Bullet::Ex)
        .field("YellowP", &Bullet::YellowP)
        .field("BlueP", &Bullet::BlueP)
        .field("GreenP", &Bullet::GreenP)
        .field("ExObj", &Bullet::ExObj)
        .field("YellowObj", &Bullet::YellowObj)
        .field("BlueObj", &Bullet::BlueObj)
        .field("GreenObj", &Bullet::GreenObj)
        .field("Scale_", &Bullet::Scale_)
        .field("verschiebung", &Bullet::verschiebung);
    types.add<Komet>()
        .field("Gegner", &Komet::Gegner)
        .field("Ex", &Komet::Ex)
        .field("ExObj", &Komet::ExObj)
        .field("Scale_", &Komet::Scale_)
        .field("animCam", &Komet::animCam);
    // The fall speed has no entry because kFallSpeed is a static constant, 25 for every instance,
    // and not a member of the object. Data can give a single comet its own Direction but not its
    // own fall speed.
    types.add<Meteorit>().field("rb", &Meteorit::rb).field("Direction", &Meteorit::Direction);
    // Inside SpawnKomet, Komet is a data member, although a component type of the same name is
    // registered above. The qualified &SpawnKomet::Komet picks the member, so the two do not
    // clash.
    types.add<SpawnKomet>()
        .field("KometObj", &SpawnKomet::KometObj)
        .field("Komet", &SpawnKomet::Komet)
        .field("Spawnpoint", &SpawnKomet::Spawnpoint)
        .field("Ja", &SpawnKomet::Ja)
        .field("Zeit", &SpawnKomet::Zeit)
        .field("Gegner", &SpawnKomet::Gegner)
        .validate(&SpawnKomet::validate);
    types.add<Geschenkangriff>()
        .field("rb", &Geschenkangriff::rb)
        .field("speed", &Geschenkangriff::speed)
        .field("Geschenk", &Geschenkangriff::Geschenk)
        .field("FirePoint", &Geschenkangriff::FirePoint)
        .field("Bullet", &Geschenkangriff::Bullet);
    types.add<Freeze>().field("Collider", &Freeze::Collider);
    types.add<DestroyComponent>().field("time", &DestroyComponent::time);
    // Fields belong to the type being added, so the "time" of DestroyComponent does not carry
    // over. This type and DestroySaved each register their own.
    types.add<DestroyComponentGegner>()
        .field("time", &DestroyComponentGegner::time)
        .field("Audio", &DestroyComponentGegner::Audio);
    types.add<DestroySaved>()
        .field("ID", &DestroySaved::ID)
        .field("time", &DestroySaved::time)
        .field("Audio", &DestroySaved::Audio)
        .field("plus", &DestroySaved::plus)
        .field("mal", &DestroySaved::mal);
    // For a member declared in a base class, as ModelReplacement declares its int Ja, the
    // expression &Derived::Ja has the type int Base::*, not int Derived::*. The cast states the
    // registered class as the owner, so field() gets a pointer that matches the type given to add.
    // The conversion from base to derived is implicit in C++, but template argument deduction does
    // not apply it.
    types.add<DestroyTurm>().field("Ja", static_cast<int DestroyTurm::*>(&DestroyTurm::Ja));
    // Needs the same cast as DestroyTurm, for the same reason. Each model type has its own entry
    // for Ja, the flag that turns 1 once a model is armed.
    types.add<DestroyWeapon>().field("Ja", static_cast<int DestroyWeapon::*>(&DestroyWeapon::Ja));
}

// The enemy tower's gunners.
void register_gunners(TypeRegistry& types) {
    // Several names differ by no more than a trailing mark: Target and Target_, Shoottime and
    // Shoottime2, Check and Check2. They are separate members, so a binding has to carry the exact
    // string, including the underscore of Start_.
    types.add<SchießenGegner>()
        .field("Tuerme", &SchießenGegner::Tuerme)
        .field("Wait_", &SchießenGegner::Wait_)
        .field("Target", &SchießenGegner::Target)
        .field("FirePoint", &SchießenGegner::FirePoint)
        .field("Waffedrehen", &SchießenGegner::Waffedrehen)
        .field("Muni", &SchießenGegner::Muni)
        .field("Shoottime", &SchießenGegner::Shoottime)
        .field("Laser", &SchießenGegner::Laser)
        .field("Shoottime2", &SchießenGegner::Shoottime2)
        .field("Blitz", &SchießenGegner::Blitz)
        .field("Target_", &SchießenGegner::Target_)
        .field("Ja", &SchießenGegner::Ja)
        .field("Shootbool", &SchießenGegner::Shootbool)
        .field("linerenderer", &SchießenGegner::linerenderer)
        .field("Particle", &SchießenGegner::Particle)
        .field("LaserObj", &SchießenGegner::LaserObj)
        .op("Check", &SchießenGegner::Check)
        .op("Check2", &SchießenGegner::Check2)
        .op("Stop", &SchießenGegner::Stop)
        .op("Start_", &SchießenGegner::Start_)
        .validate(&SchießenGegner::validate);
}

// Every floor's hit points and damage intake.
void register_health(TypeRegistry& types) {
    // Freeze is a data member here and also the name of a component registered with the shots; the
    // qualified pointer keeps them apart. The four Lightning entries (Lightning, LightningObj,
    // LightningObj2, LightningDamage) name four different members.
    types.add<Health>()
        .field("Obj", &Health::Obj)
        .field("Leben", &Health::Leben)
        .field("Leben_", &Health::Leben_)
        .field("Gegner", &Health::Gegner)
        .field("FireLittle", &Health::FireLittle)
        .field("LightningObj", &Health::LightningObj)
        .field("Poison", &Health::Poison)
        .field("Freeze", &Health::Freeze)
        .field("verschiebung", &Health::verschiebung)
        .field("FireLittleObj", &Health::FireLittleObj)
        .field("LightningObj2", &Health::LightningObj2)
        .field("PoisonObj", &Health::PoisonObj)
        .field("FreezeObj", &Health::FreezeObj)
        .field("randFire", &Health::randFire)
        .field("Fire", &Health::Fire)
        .field("Lightning", &Health::Lightning)
        .field("Heal", &Health::Heal)
        .field("Firebool", &Health::Firebool)
        .field("Poisonbool", &Health::Poisonbool)
        .field("TornadoDamage", &Health::TornadoDamage)
        .field("LightningDamage", &Health::LightningDamage)
        .field("KometDamage", &Health::KometDamage)
        .field("BulletDamage", &Health::BulletDamage)
        .field("animCam", &Health::animCam)
        .field("Particle", &Health::Particle)
        .field("AudioRiss", &Health::AudioRiss)
        .field("Level", &Health::Level)
        .field("Items", &Health::Items)
        .field("Items2", &Health::Items2)
        .field("ShootD", &Health::ShootD)
        .field("SlideAnim", &Health::SlideAnim)
        .field("Slider_", &Health::Slider_)
        .field("SlideJa", &Health::SlideJa)
        .op("AddHealth", &Health::AddHealth)
        .validate(&Health::validate);
}

// A level's end, its pause panel and the level map.
void register_level_flow(TypeRegistry& types) {
    // Gegner decides whether a contact ends in win() or lose(). A Zeit of 60 gives three stars for
    // the first 60 s, two for the next 60 / 3.33, about 18 s, and one from about 78 s on. With
    // LevelCoins 25 and three stars a first win pays 75, a replay 75 / 2 = 37. A value set for
    // Musik2 does not last, since each contact looks the music up again before using it.
    types.add<LevelWinLose>()
        .field("Level", &LevelWinLose::Level)
        .field("LevelBefore", &LevelWinLose::LevelBefore)
        .field("Gegner", &LevelWinLose::Gegner)
        .field("WinObj", &LevelWinLose::WinObj)
        .field("LoseObj", &LevelWinLose::LoseObj)
        .field("Musik2", &LevelWinLose::Musik2)
        .field("Sterne", &LevelWinLose::Sterne)
        .field("Sterne2", &LevelWinLose::Sterne2)
        .field("Zeit", &LevelWinLose::Zeit)
        .field("SternInt", &LevelWinLose::SternInt)
        .field("StarsBefore", &LevelWinLose::StarsBefore)
        .field("AllStar", &LevelWinLose::AllStar)
        .field("Coin", &LevelWinLose::Coin)
        .field("PlusCoins", &LevelWinLose::PlusCoins)
        .field("LevelCoins", &LevelWinLose::LevelCoins)
        .field("Coins", &LevelWinLose::Coins)
        .field("Ja", &LevelWinLose::Ja)
        .field("Level50", &LevelWinLose::Level50)
        .op("NextLevel", &LevelWinLose::NextLevel);
    // Resume, Restart and Menue each go through leave_pause, which cancels a freeze still pending,
    // sets the time scale back to 1 and restores the volume from vol. A new op that leaves the
    // panel has to do the same, or the game stays frozen and quiet.
    types.add<PauseLevel>()
        .field("anim", &PauseLevel::anim)
        .field("Audio", &PauseLevel::Audio)
        .field("Audio2", &PauseLevel::Audio2)
        .field("vol", &PauseLevel::vol)
        .op("Pause", &PauseLevel::Pause)
        .op("Resume", &PauseLevel::Resume)
        .op("Restart", &PauseLevel::Restart)
        .op("Menue", &PauseLevel::Menue);
    // LevelID is compared with Level + 1 to decide the lock. With Level 4 the buttons 1 to 5 are
    // open and button 6 is locked, since 5 < 6.
    types.add<Levels>()
        .field("LevelID", &Levels::LevelID)
        .field("Stars", &Levels::Stars)
        .field("StarsInt", &Levels::StarsInt)
        .field("Level", &Levels::Level)
        .field("Audio", &Levels::Audio)
        .op("LoadLevel", &Levels::LoadLevel);
    types.add<ViewLevel>().field("Level", &ViewLevel::Level);
    types.add<Autoplay>().field("Target", &Autoplay::Target);
}

// The player's tower: its six slots.
void register_tower(TypeRegistry& types) {
    // Weapon models, projectiles and flashes are indexed by weapon kind - 1: kind 3 uses entry 2
    // of Waffen, Muni and Particle, and kind 0 means no weapon and has no entry. WaffeTrans goes
    // by slot ID instead, so ID 5 needs six places. The validate function is there to refuse data
    // that breaks these bounds, so a change to the indexing has to be matched in it. GegnerTurm is
    // the one op here that takes an argument, the name of the tapped enemy floor.
    types.add<LevelTuerme>()
        .field("Tuerme", &LevelTuerme::Tuerme)
        .field("TurmUpgrade", &LevelTuerme::TurmUpgrade)
        .field("ID", &LevelTuerme::ID)
        .field("Turm", &LevelTuerme::Turm)
        .field("Waffen", &LevelTuerme::Waffen)
        .field("UI", &LevelTuerme::UI)
        .field("WaffeTrans", &LevelTuerme::WaffeTrans)
        .field("BossTurm", &LevelTuerme::BossTurm)
        .field("AuswaehlenObj", &LevelTuerme::AuswaehlenObj)
        .field("Muni", &LevelTuerme::Muni)
        .field("Target", &LevelTuerme::Target)
        .field("Waffe", &LevelTuerme::Waffe)
        .field("Tower", &LevelTuerme::Tower)
        .field("Weapon", &LevelTuerme::Weapon)
        .field("Auswahlbool", &LevelTuerme::Auswahlbool)
        .field("Waffedrehen", &LevelTuerme::Waffedrehen)
        .field("FirePoint", &LevelTuerme::FirePoint)
        .field("Ja", &LevelTuerme::Ja)
        .field("Tag", &LevelTuerme::Tag)
        .field("Shootbool", &LevelTuerme::Shootbool)
        .field("linerenderer", &LevelTuerme::linerenderer)
        .field("Shoottime", &LevelTuerme::Shoottime)
        .field("name2", &LevelTuerme::name2)
        .field("Ja2", &LevelTuerme::Ja2)
        .field("Particle", &LevelTuerme::Particle)
        .field("Blitz", &LevelTuerme::Blitz)
        .field("Shoottime2", &LevelTuerme::Shoottime2)
        .field("Auswahl", &LevelTuerme::Auswahl)
        .op("Auswaehlen", &LevelTuerme::Auswaehlen)
        .op("Abwählen", &LevelTuerme::Abwählen)
        .op("GegnerTurm", &LevelTuerme::GegnerTurm)
        .validate(&LevelTuerme::validate);
}

// The item bars of both sides.
void register_items(TypeRegistry& types) {
    // Seven items have both a plain entry and one ending in Obj, while Tornado and Komet have the
    // Obj form alone. ItemsGegner differs: it registers a plain Tornado and no TornadoObj, so a
    // string valid for one bar may be unknown to the other.
    types.add<itemsLevel>()
        .field("anim", &itemsLevel::anim)
        .field("ItemsAusw", &itemsLevel::ItemsAusw)
        .field("animItem", &itemsLevel::animItem)
        .field("Selected", &itemsLevel::Selected)
        .field("Audio", &itemsLevel::Audio)
        .field("Audio2", &itemsLevel::Audio2)
        .field("HealObj", &itemsLevel::HealObj)
        .field("ShieldObj", &itemsLevel::ShieldObj)
        .field("FreezeObj", &itemsLevel::FreezeObj)
        .field("FireObj", &itemsLevel::FireObj)
        .field("PoisonObj", &itemsLevel::PoisonObj)
        .field("LightningObj", &itemsLevel::LightningObj)
        .field("TornadoObj", &itemsLevel::TornadoObj)
        .field("KometObj", &itemsLevel::KometObj)
        .field("GeschenkObj", &itemsLevel::GeschenkObj)
        .field("Zeit", &itemsLevel::Zeit)
        .field("Ausgewaehlt", &itemsLevel::Ausgewaehlt)
        .field("Heal", &itemsLevel::Heal)
        .field("Shield", &itemsLevel::Shield)
        .field("Freeze", &itemsLevel::Freeze)
        .field("Fire", &itemsLevel::Fire)
        .field("Poison", &itemsLevel::Poison)
        .field("Lightning", &itemsLevel::Lightning)
        .field("Geschenk", &itemsLevel::Geschenk)
        .field("Ja", &itemsLevel::Ja)
        .field("Auswaehlen", &itemsLevel::Auswaehlen)
        .field("Ziele", &itemsLevel::Ziele)
        .field("Abklingen", &itemsLevel::Abklingen)
        .op("Item1", &itemsLevel::Item1)
        .op("Item2", &itemsLevel::Item2)
        .op("Item3", &itemsLevel::Item3)
        .op("Item4", &itemsLevel::Item4)
        .op("MeinTurmAuswaehlen", &itemsLevel::MeinTurmAuswaehlen)
        .op("GegnerTurmAuswaehlen", &itemsLevel::GegnerTurmAuswaehlen)
        .op("Item", &itemsLevel::Item);
    // Has no fields or ops, so there is nothing to set or bind by name; the entry makes the type
    // itself known to the registry.
    types.add<Col>();
    // Offers no ops, unlike the player's bar, so nothing on it can be bound by name. Heal, Shield,
    // Fire, Freeze and Poison come with an Obj partner; Tornado, Lightning and Meteorit do not.
    types.add<ItemsGegner>()
        .field("time", &ItemsGegner::time)
        .field("Items", &ItemsGegner::Items)
        .field("Towers", &ItemsGegner::Towers)
        .field("Heal", &ItemsGegner::Heal)
        .field("Shield", &ItemsGegner::Shield)
        .field("Fire", &ItemsGegner::Fire)
        .field("Freeze", &ItemsGegner::Freeze)
        .field("Poison", &ItemsGegner::Poison)
        .field("Tornado", &ItemsGegner::Tornado)
        .field("Lightning", &ItemsGegner::Lightning)
        .field("Meteorit", &ItemsGegner::Meteorit)
        .field("HealObj", &ItemsGegner::HealObj)
        .field("ShieldObj", &ItemsGegner::ShieldObj)
        .field("FireObj", &ItemsGegner::FireObj)
        .field("FreezeObj", &ItemsGegner::FreezeObj)
        .field("PoisonObj", &ItemsGegner::PoisonObj)
        .field("Ja", &ItemsGegner::Ja)
        .field("Tower", &ItemsGegner::Tower)
        .field("Waffe0", &ItemsGegner::Waffe0)
        .field("WaffeOrt", &ItemsGegner::WaffeOrt)
        .field("WaffeOrtOhneTag", &ItemsGegner::WaffeOrtOhneTag);
}

// Besides the scenery this group takes in AimHint and LevelEndHud. None of its types has an op or
// a validate function, so they are set up through fields alone.
void register_scenery(TypeRegistry& types) {
    types.add<Envirement>()
        .field("ParticleLeaf", &Envirement::ParticleLeaf)
        .field("ParticleWind", &Envirement::ParticleWind)
        .field("randfloat", &Envirement::randfloat)
        .field("Ja", &Envirement::Ja);
    types.add<EnviromentTime>().field("Night", &EnviromentTime::Night).field("Day", &EnviromentTime::Day);
    types.add<Events>().field("Month", &Events::Month).field("WeihnachtsObj", &Events::WeihnachtsObj);
    types.add<AimHint>().field("Label", &AimHint::Label);
    types.add<LevelEndHud>().field("Panels", &LevelEndHud::Panels).field("Hud", &LevelEndHud::Hud);
}

void register_replay_screens(TypeRegistry& types) {
    types.add<WatchAgain>().op("Watch", &WatchAgain::Watch);
    // Each speed is an op of its own, so a control chooses its speed by the op name it is bound
    // to; there is no Speed3. The op Pause belongs to this type's entry and is separate from the
    // Pause of PauseLevel.
    types.add<ReplayControls>()
        .field("Status", &ReplayControls::Status)
        .field("PauseLabel", &ReplayControls::PauseLabel)
        .op("Pause", &ReplayControls::Pause)
        .op("Speed1", &ReplayControls::Speed1)
        .op("Speed2", &ReplayControls::Speed2)
        .op("Speed4", &ReplayControls::Speed4)
        .op("Leave", &ReplayControls::Leave);
}

}  // namespace

// Stands outside the unnamed namespace, which makes it the one function here that other source
// files can call. A new helper has no effect until it is called from this list, and a new
// component belongs in exactly one helper, as no type is added twice now.
void register_battle_types(TypeRegistry& types) {
    register_health(types);
    register_shots(types);
    register_gunners(types);
    register_tower(types);
    register_level_flow(types);
    register_items(types);
    register_scenery(types);
    register_replay_screens(types);
}

}  // namespace korvalin
