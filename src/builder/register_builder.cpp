/*
 * Gives the type registry the builder's components, each with its fields and operations under
 * string names. register_builder_types is the one function visible outside; it adds the slot
 * components first and the display components after them. Each entry pairs a string with a member
 * pointer, so renaming a C++ member leaves the registered name as it was until the string is
 * changed too. The operations numbered by weapon kind come from templates, with the number fixed
 * at compile time.
 */
#include <string>
#include <type_traits>
#include <utility>

#include "builder/character_boss_tower.h"
#include "builder/figur_hauptm.h"
#include "builder/size.h"
#include "builder/spawn.h"
#include "builder/spawn_panel.h"
#include "builder/spawn_turm.h"
#include "builder/towers.h"
#include "builder/turme_hauptm.h"
#include "builder/upgrade_bar.h"
#include "platform/core/reflection.h"

namespace korvalin {

namespace {

// Adds three operations per weapon kind to a type that is already being registered. K counts from
// 0 while kinds count from 1, so K = 0 registers Waffe1, BuyWaffe1 and SelectWaffe1, bound to the
// template instances for 1. Each fold runs through all kinds before the next one starts.
template <class C, int... K>
void weapon_ops(TypeRegistry::Builder<C>& type, std::integer_sequence<int, K...>) {
    // Spawn's templates end in N and the panel's do not, so each class needs its own branch. The
    // branch not taken is never instantiated for C. Any C other than Spawn is treated as
    // SpawnPanel.
    if constexpr (std::is_same_v<C, Spawn>) {
        (type.op("Waffe" + std::to_string(K + 1), &Spawn::WaffeN<K + 1>), ...);
        (type.op("BuyWaffe" + std::to_string(K + 1), &Spawn::BuyWaffeN<K + 1>), ...);
        (type.op("SelectWaffe" + std::to_string(K + 1), &Spawn::SelectWaffeN<K + 1>), ...);
    } else {
        (type.op("Waffe" + std::to_string(K + 1), &SpawnPanel::Waffe<K + 1>), ...);
        (type.op("BuyWaffe" + std::to_string(K + 1), &SpawnPanel::BuyWaffe<K + 1>), ...);
        (type.op("SelectWaffe" + std::to_string(K + 1), &SpawnPanel::SelectWaffe<K + 1>), ...);
    }
}

// Registers the single slot and the panel that holds the slots, with matching operation names on
// both.
void register_slots(TypeRegistry& types) {
    // The builder stays in a named variable because weapon_ops takes it by non-const reference and
    // continues the same type. The purchase states in WaffeBuy are not among the fields;
    // Spawn::load fills them from the store.
    auto spawn = types.add<Spawn>()
                     .field("Anim", &Spawn::Anim)
                     .field("Auswahlbool", &Spawn::Auswahlbool)
                     .field("Tuerme", &Spawn::Tuerme)
                     .field("ID", &Spawn::ID)
                     .field("TurmUpgrade", &Spawn::TurmUpgrade)
                     .field("Turm", &Spawn::Turm)
                     .field("Waffen", &Spawn::Waffen)
                     .field("UI", &Spawn::UI)
                     .field("fill1", &Spawn::fill1)
                     .field("fill2", &Spawn::fill2)
                     .field("fill3", &Spawn::fill3)
                     .field("Waffe", &Spawn::Waffe)
                     .field("imageComp", &Spawn::imageComp)
                     .field("WaffeBild", &Spawn::WaffeBild)
                     .field("particlesys", &Spawn::particlesys)
                     .field("AudioWaffe", &Spawn::AudioWaffe)
                     .field("AudioAusw", &Spawn::AudioAusw)
                     .field("AudioNeueE", &Spawn::AudioNeueE)
                     .field("AudioUpgrade", &Spawn::AudioUpgrade)
                     .field("AudioUpgradeEtage", &Spawn::AudioUpgradeEtage)
                     .field("slider", &Spawn::slider)
                     .field("WaffeStats1", &Spawn::WaffeStats1)
                     .field("WaffeStats2", &Spawn::WaffeStats2)
                     .field("WaffeStats3", &Spawn::WaffeStats3)
                     .field("TextUpgradeE", &Spawn::TextUpgradeE)
                     .field("UpgradeKosten", &Spawn::UpgradeKosten)
                     .field("UpgradeKosten2", &Spawn::UpgradeKosten2)
                     .field("NewEtage", &Spawn::NewEtage)
                     .field("NeueEtageKosten", &Spawn::NeueEtageKosten)
                     .field("Coin", &Spawn::Coin)
                     .field("Upgrade1Kosten", &Spawn::Upgrade1Kosten)
                     .field("Upgrade2Kosten", &Spawn::Upgrade2Kosten)
                     .field("Upgrade3Kosten", &Spawn::Upgrade3Kosten)
                     .field("TextUpgradeStats", &Spawn::TextUpgradeStats)
                     .field("UpgradeStats", &Spawn::UpgradeStats)
                     .field("WaffeTrans", &Spawn::WaffeTrans)
                     .field("AuswählenTurm", &Spawn::AuswählenTurm)
                     .field("WaffeBuyB", &Spawn::WaffeBuyB)
                     .field("WaffeSelected", &Spawn::WaffeSelected)
                     .field("WaffeSelect", &Spawn::WaffeSelect)
                     .field("Highlight", &Spawn::Highlight)
                     .field("SliderUeberschrift", &Spawn::SliderUeberschrift)
                     .field("SliderFarbe", &Spawn::SliderFarbe)
                     .field("SliderBFarbe", &Spawn::SliderBFarbe)
                     .field("SliderBild", &Spawn::SliderBild)
                     .field("Shoottime", &Spawn::Shoottime)
                     .op("neueEtage", &Spawn::neueEtage)
                     .op("Auswaelen", &Spawn::Auswaelen)
                     .op("Abwaelen", &Spawn::Abwaelen)
                     .op("Upgrade", &Spawn::Upgrade)
                     .op("Upgrade_1", &Spawn::Upgrade_1)
                     .op("Upgrade_2", &Spawn::Upgrade_2)
                     .op("Upgrade_3", &Spawn::Upgrade_3);
    // The sequence runs from 0 to 7 and yields 24 operations, three for each of the kinds 1 to 8.
    // A further kind needs a longer sequence here and in the panel's call below.
    weapon_ops(spawn, std::make_integer_sequence<int, 8>{});

    // The panel offers the slot's operations under the same names, except Abwaelen, and its only
    // field is the list of slots.
    auto panel = types.add<SpawnPanel>()
                     .field("Slots", &SpawnPanel::Slots)
                     .op("neueEtage", &SpawnPanel::neueEtage)
                     .op("Auswaelen", &SpawnPanel::Auswaelen)
                     .op("Upgrade", &SpawnPanel::Upgrade)
                     .op("Upgrade_1", &SpawnPanel::Upgrade_1)
                     .op("Upgrade_2", &SpawnPanel::Upgrade_2)
                     .op("Upgrade_3", &SpawnPanel::Upgrade_3);
    weapon_ops(panel, std::make_integer_sequence<int, 8>{});
}

// Registers the remaining builder components; none of these entries depends on another.
void register_displays(TypeRegistry& types) {
    // Many names repeat those of Spawn, but the pointers lead to this class's own members. It has
    // fields only, no operations.
    types.add<TurmeHauptm>()
        .field("Tuerme", &TurmeHauptm::Tuerme)
        .field("TurmUpgrade", &TurmeHauptm::TurmUpgrade)
        .field("ID", &TurmeHauptm::ID)
        .field("Turm", &TurmeHauptm::Turm)
        .field("Waffen", &TurmeHauptm::Waffen)
        .field("WaffeTrans", &TurmeHauptm::WaffeTrans)
        .field("Waffe", &TurmeHauptm::Waffe)
        .field("Szene1", &TurmeHauptm::Szene1);
    // Start overwrites Character with the stored choice, so a value set beforehand does not select
    // the figure.
    types.add<CharacterBossTower>()
        .field("Characters", &CharacterBossTower::Characters)
        .field("Character", &CharacterBossTower::Character)
        .field("Character_", &CharacterBossTower::Character_);
    types.add<SpawnTurm>().field("Trans", &SpawnTurm::Trans);
    // The eight operations are written out because weapon_ops handles only Spawn and SpawnPanel.
    types.add<Towers>()
        .field("TurmIcon", &Towers::TurmIcon)
        .field("Audio", &Towers::Audio)
        .op("Turm1", &Towers::TurmN<1>)
        .op("Turm2", &Towers::TurmN<2>)
        .op("Turm3", &Towers::TurmN<3>)
        .op("Turm4", &Towers::TurmN<4>)
        .op("Turm5", &Towers::TurmN<5>)
        .op("Turm6", &Towers::TurmN<6>)
        .op("Turm7", &Towers::TurmN<7>)
        .op("Turm8", &Towers::TurmN<8>);
    // This Upgrade is a component type of its own, not the Spawn operation registered under the
    // same word.
    types.add<Upgrade>()
        .field("imageComp", &Upgrade::imageComp)
        .field("fill", &Upgrade::fill)
        .field("ID", &Upgrade::ID)
        .op("Upgrade_", &Upgrade::Upgrade_);
    // Plus checks each of its four references before use, so any of them may stay empty.
    types.add<Size>()
        .field("Geschenke", &Size::Geschenke)
        .field("Audio", &Size::Audio)
        .field("Image_", &Size::Image_)
        .field("Particle", &Size::Particle)
        .field("Schatten", &Size::Schatten)
        .op("Plus", &Size::Plus);
    // Both values default to 0, which leaves the figure at local y 0 for any floor count. With
    // Boden 1 and Hoehe 2, three floors give 1 + 2 * 3 = 7.
    types.add<FigurHauptm>().field("Boden", &FigurHauptm::Boden).field("Hoehe", &FigurHauptm::Hoehe);
}

}  // namespace

void register_builder_types(TypeRegistry& types) {
    register_slots(types);
    register_displays(types);
}

}  // namespace korvalin
