/*
 * Tells the type registry about the shell's components, with the fields and operations that can be
 * reached by name. Each entry pairs a text with a member pointer, and the compiler checks only the
 * pointer, so a renamed member keeps its old text until that is changed too. Private members such
 * as PersistentMusic's duplicate_ stay out, since their pointers cannot be formed here.
 */
#include "platform/core/reflection.h"
#include "shell/about_us.h"
#include "shell/auswaehlen.h"
#include "shell/back_key.h"
#include "shell/buttons.h"
#include "shell/delete_all_confirm.h"
#include "shell/gives_way.h"
#include "shell/level_anim_haupt_m.h"
#include "shell/level_map_scroll.h"
#include "shell/links.h"
#include "shell/persistent_music.h"
#include "shell/quit_on_escape_or_back.h"
#include "shell/setting2.h"
#include "shell/settings.h"
#include "shell/settings_tut.h"
#include "shell/szenen.h"
#include "shell/tutorial.h"
#include "shell/tutorial_set_active.h"
#include "shell/tutorial_settings.h"
#include "shell/whats_new.h"

namespace korvalin {

void register_shell_types(TypeRegistry& types) {
    // Play does nothing while Tutorial is false; Play2 and Musik2 share start_battle_music, which
    // sets Tutorial first. Ja stays 1 from the request until Musik is called or Update brings the
    // menu music back in a menu scene, and the delayed routine starts the battle music only if Ja
    // is still 1 by then.
    types.add<PersistentMusic>()
        .field("Audio", &PersistentMusic::Audio)
        .field("Audio2", &PersistentMusic::Audio2)
        .field("Ja", &PersistentMusic::Ja)
        .field("Tutorial", &PersistentMusic::Tutorial)
        .op("Play", &PersistentMusic::Play)
        .op("Play2", &PersistentMusic::Play2)
        .op("Musik2", &PersistentMusic::Musik2)
        .op("Musik", &PersistentMusic::Musik);
    types.add<Szenen>()
        .field("Audio", &Szenen::Audio)
        .op("Shop", &Szenen::Shop)
        .op("Menu", &Szenen::Menu)
        .op("Einstellung", &Szenen::Einstellung)
        .op("Online", &Szenen::Online)
        .op("Quit", &Szenen::Quit);
    // No fields or operations: the component works from its own Update alone.
    types.add<QuitOnEscapeOrBack>();
    types.add<BackKey>().field("Knoepfe", &BackKey::Knoepfe);
    types.add<GivesWay>().field("Panel", &GivesWay::Panel).field("Anim", &GivesWay::Anim);
    types.add<WhatsNew>().field("New", &WhatsNew::New).field("Obj", &WhatsNew::Obj).op("Close", &WhatsNew::Close);
    types.add<AboutUs>()
        .field("Ja", &AboutUs::Ja)
        .field("Anim", &AboutUs::Anim)
        .field("Audio", &AboutUs::Audio)
        .op("Auswaehlen", &AboutUs::Auswaehlen)
        .op("PrivacyPolicy", &AboutUs::PrivacyPolicy)
        .op("TermsAndConditions", &AboutUs::TermsAndConditions);
    types.add<Buttons>()
        .field("LinkInt", &Buttons::LinkInt)
        .field("Anim", &Buttons::Anim)
        .field("Audio", &Buttons::Audio)
        .op("Link", &Buttons::Link);
    types.add<Links>()
        .op("Twitter", &Links::Twitter)
        .op("Insta", &Links::Insta)
        .op("Website", &Links::Website)
        .op("Itch", &Links::Itch)
        .op("GooglePlay", &Links::GooglePlay);
    // The type is spelled with an umlaut, its operation Auswaelen with ae and no second h; a text
    // that names either needs that exact spelling.
    types.add<Auswählen>()
        .field("Anim", &Auswählen::Anim)
        .field("Auswahl", &Auswählen::Auswahl)
        .op("Auswaelen", &Auswählen::Auswaelen)
        .op("Abwaelen", &Auswählen::Abwaelen);
    types.add<LevelAnimHauptM>()
        .field("anim", &LevelAnimHauptM::anim)
        .field("Ja", &LevelAnimHauptM::Ja)
        .op("Swipe", &LevelAnimHauptM::Swipe);
    types.add<LevelMapScroll>()
        .field("FirstLevels", &LevelMapScroll::FirstLevels)
        .field("LastLevels", &LevelMapScroll::LastLevels)
        .field("Step", &LevelMapScroll::Step)
        .op("Up", &LevelMapScroll::Up)
        .op("Down", &LevelMapScroll::Down)
        .op("Drag", &LevelMapScroll::Drag);
    // Mute and MuteMusik are the 0/1 states, MuteObj and MuteMusic the icon pairs. The mute
    // operations end in an underscore because a C++ class cannot give a method and a data member
    // the same name. Volume and VolumeMusic take the slider's float; the mute operations take
    // nothing.
    types.add<Settings>()
        .field("slide", &Settings::slide)
        .field("slide2", &Settings::slide2)
        .field("vol", &Settings::vol)
        .field("MusicVol", &Settings::MusicVol)
        .field("Mute", &Settings::Mute)
        .field("MuteMusik", &Settings::MuteMusik)
        .field("slidevol", &Settings::slidevol)
        .field("slideMusic", &Settings::slideMusic)
        .field("MuteObj", &Settings::MuteObj)
        .field("MuteMusic", &Settings::MuteMusic)
        .field("Musik", &Settings::Musik)
        .field("Musik2", &Settings::Musik2)
        .field("MuteMusicSound", &Settings::MuteMusicSound)
        .op("Volume", &Settings::Volume)
        .op("Mute_", &Settings::Mute_)
        .op("VolumeMusic", &Settings::VolumeMusic)
        .op("MuteMusic_", &Settings::MuteMusic_);
    types.add<Setting2>()
        .field("vol", &Setting2::vol)
        .field("MusicVol", &Setting2::MusicVol)
        .field("Musik", &Setting2::Musik)
        .field("Musik2", &Setting2::Musik2);
    // Musik is set in the scene here, unlike in Settings and Setting2, which find their sources by
    // tag at start.
    types.add<SettingsTut>().field("Musik", &SettingsTut::Musik).field("MusicVol", &SettingsTut::MusicVol);
    types.add<DeleteAllConfirm>()
        .field("Panel", &DeleteAllConfirm::Panel)
        .field("DoneNote", &DeleteAllConfirm::DoneNote)
        .field("Audio", &DeleteAllConfirm::Audio)
        .op("Ask", &DeleteAllConfirm::Ask)
        .op("Cancel", &DeleteAllConfirm::Cancel)
        .op("Done", &DeleteAllConfirm::Done);
    types.add<TutorialSetActive>().field("TutorialObj", &TutorialSetActive::TutorialObj);
    // Item2 is the field with the item controls and Item2_ the operation; Start_ is likewise kept
    // apart from the Start override. Seite only reports the page, so writing it does not move the
    // sequence, which the operations and timed routines drive.
    types.add<Tutorial>()
        .field("Seite", &Tutorial::Seite)
        .field("Seiten", &Tutorial::Seiten)
        .field("Highlight", &Tutorial::Highlight)
        .field("Waffe", &Tutorial::Waffe)
        .field("Muni", &Tutorial::Muni)
        .field("FirePoint", &Tutorial::FirePoint)
        .field("Particle", &Tutorial::Particle)
        .field("Fire", &Tutorial::Fire)
        .field("Anim", &Tutorial::Anim)
        .field("Fill", &Tutorial::Fill)
        .field("Item2", &Tutorial::Item2)
        .field("Bar", &Tutorial::Bar)
        .field("BarItems", &Tutorial::BarItems)
        .field("Heal", &Tutorial::Heal)
        .field("Fire2", &Tutorial::Fire2)
        .field("Tornado", &Tutorial::Tornado)
        .field("Zwei_", &Tutorial::Zwei_)
        .field("Anim_", &Tutorial::Anim_)
        .field("HealthScript", &Tutorial::HealthScript)
        .field("FireAt", &Tutorial::FireAt)
        .field("HealAt", &Tutorial::HealAt)
        .field("Fire2At", &Tutorial::Fire2At)
        .field("TornadoAt", &Tutorial::TornadoAt)
        .op("Auswaehlen", &Tutorial::Auswaehlen)
        .op("Schießen", &Tutorial::Schießen)
        .op("Item1", &Tutorial::Item1)
        .op("Item1b", &Tutorial::Item1b)
        .op("Item2_", &Tutorial::Item2_)
        .op("Item2b", &Tutorial::Item2b)
        .op("Item3", &Tutorial::Item3)
        .op("Start_", &Tutorial::Start_);
    // Audio2 is the page sound here, not the battle music as in PersistentMusic. The page number
    // is private and not registered, so by name the page can be changed only through the
    // operations.
    types.add<TutorialSettings>()
        .field("Seiten", &TutorialSettings::Seiten)
        .field("CloseButton", &TutorialSettings::CloseButton)
        .field("NextButton", &TutorialSettings::NextButton)
        .field("All", &TutorialSettings::All)
        .field("Audio2", &TutorialSettings::Audio2)
        .field("Audio3", &TutorialSettings::Audio3)
        .op("Open", &TutorialSettings::Open)
        .op("Weiter", &TutorialSettings::Weiter)
        .op("Zurueck", &TutorialSettings::Zurueck)
        .op("Close", &TutorialSettings::Close);
}

}  // namespace korvalin
