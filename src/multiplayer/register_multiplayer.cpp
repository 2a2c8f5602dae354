/*
 * Gives the type registry the multiplayer components, with those of their fields and operations
 * that can be reached by a name in text. register_multiplayer_types runs three groups in turn: the
 * lobby and the names, match set-up and play, and floor damage. A field call ties a string to a
 * member pointer, an op call ties one to a method. The compiler checks the pointer but not the
 * string, so a renamed member needs its string looked at by hand.
 */
#include "multiplayer/health_multiplayer.h"
#include "multiplayer/instantiate_tower_multiplayer.h"
#include "multiplayer/lobby_buttons.h"
#include "multiplayer/lobby_canvas.h"
#include "multiplayer/lobby_connect.h"
#include "multiplayer/match_autoplay.h"
#include "multiplayer/match_items.h"
#include "multiplayer/match_multiplayer.h"
#include "multiplayer/match_sensor.h"
#include "multiplayer/match_weapons.h"
#include "multiplayer/player_names.h"
#include "multiplayer/room_handler.h"
#include "multiplayer/room_list_scroll.h"
#include "multiplayer/room_listing.h"
#include "multiplayer/show_rooms.h"
#include "multiplayer/tower_sync.h"
#include "multiplayer/wait_multiplayer.h"
#include "multiplayer/wait_room_name.h"
#include "platform/core/reflection.h"

namespace korvalin {

namespace {

// NamesMultiplayer and NamesGegner are in this group although they work in the match scene.
void register_lobby(TypeRegistry& types) {
    types.add<LobbyConnect>()
        .field("versionName", &LobbyConnect::versionName)
        .field("sectionView1", &LobbyConnect::sectionView1)
        .field("sectionView2", &LobbyConnect::sectionView2)
        .field("sectionView3", &LobbyConnect::sectionView3)
        .field("DisconnectText", &LobbyConnect::DisconnectText);
    types.add<RoomListing>()
        .field("_roomNameText", &RoomListing::_roomNameText)
        .field("RoomName", &RoomListing::RoomName)
        .field("Updated", &RoomListing::Updated)
        .op("SetRoomNameText", &RoomListing::SetRoomNameText)
        .op("JoinRoom", &RoomListing::JoinRoom);
    types.add<ShowRooms>().field("_roomListing", &ShowRooms::_roomListing).field("spacing", &ShowRooms::spacing);
    types.add<RoomListScroll>()
        .field("Window", &RoomListScroll::Window)
        .field("Step", &RoomListScroll::Step)
        .field("Bar", &RoomListScroll::Bar)
        .field("UpArrow", &RoomListScroll::UpArrow)
        .field("DownArrow", &RoomListScroll::DownArrow)
        .field("Thumb", &RoomListScroll::Thumb)
        .field("Track", &RoomListScroll::Track)
        .field("Empty", &RoomListScroll::Empty)
        .op("Up", &RoomListScroll::Up)
        .op("Down", &RoomListScroll::Down)
        .op("Drag", &RoomListScroll::Drag);
    types.add<LobbyCanvas>()
        .field("_roomLayoutGroup", &LobbyCanvas::_roomLayoutGroup)
        .op("OnClickJoinRoom", &LobbyCanvas::OnClickJoinRoom);
    types.add<MainCanvasManager>().field("_lobbyCanvas", &MainCanvasManager::_lobbyCanvas);
    // Both fields may stay unset: ChangeName does nothing without Input, and a missing label is
    // skipped.
    types.add<Name>().field("Input", &Name::Input).field("text_", &Name::text_).op("ChangeName", &Name::ChangeName);
    types.add<Name2>().field("text1_", &Name2::text1_).field("text2_", &Name2::text2_);
    // The names ending in 2 are the second player's pair. NamesGegner below has the same four, and
    // both components must be given the same labels: one writes the own side, the other the side
    // left free.
    types.add<NamesMultiplayer>()
        .field("text1_", &NamesMultiplayer::text1_)
        .field("text2_", &NamesMultiplayer::text2_)
        .field("text1_2", &NamesMultiplayer::text1_2)
        .field("text2_2", &NamesMultiplayer::text2_2);
    types.add<NamesGegner>()
        .field("text1_", &NamesGegner::text1_)
        .field("text2_", &NamesGegner::text2_)
        .field("text1_2", &NamesGegner::text1_2)
        .field("text2_2", &NamesGegner::text2_2);
}

void register_match_setup(TypeRegistry& types) {
    types.add<MatchAutoplay>().field("Room", &MatchAutoplay::Room);
    types.add<RoomHandler>()
        .field("lobbyButtons", &RoomHandler::lobbyButtons)
        .field("Wait", &RoomHandler::Wait)
        .field("WaitText", &RoomHandler::WaitText)
        .field("RefusalText", &RoomHandler::RefusalText)
        .op("createNewRoom", &RoomHandler::createNewRoom)
        .op("joinOrCreateRoom", &RoomHandler::joinOrCreateRoom)
        .op("moveScene", &RoomHandler::moveScene)
        .op("Check", &RoomHandler::Check);
    types.add<LobbyButtons>()
        .field("pHandler", &LobbyButtons::pHandler)
        .field("createRoomInput", &LobbyButtons::createRoomInput)
        .field("joinRoomInput", &LobbyButtons::joinRoomInput)
        .op("onClickCreateRoom", &LobbyButtons::onClickCreateRoom)
        .op("onClickJoinRoom", &LobbyButtons::onClickJoinRoom);
    types.add<WaitMultiplayer>().field("Wait", &WaitMultiplayer::Wait);
    types.add<WaitRoomName>().field("Label", &WaitRoomName::Label);
    // No fields to set; the entry makes the type known, and MatchWeapons finds the component by
    // type on its own object.
    types.add<TowerSync>();
    // Only the result display is listed. The outcome, its reason and the last-heard time are the
    // component's own state and start from their initialisers.
    types.add<MatchMultiplayer>()
        .field("ResultPanel", &MatchMultiplayer::ResultPanel)
        .field("ResultTitle", &MatchMultiplayer::ResultTitle)
        .field("ResultText", &MatchMultiplayer::ResultText);
    // Owner starts as 1, so the sensor under the second player's tower needs its own value; with
    // the wrong one his device would ignore the landing.
    types.add<MatchSensor>().field("Owner", &MatchSensor::Owner).field("Match", &MatchSensor::Match);
    // The three lists are indexed by kind - 1, so their order carries meaning: kind 3 takes the
    // third entry. Only Tap is an operation; it calls Auswaehlen or GegnerTurm itself once it
    // knows whose floor was tapped.
    types.add<MatchWeapons>()
        .field("Waffen", &MatchWeapons::Waffen)
        .field("Muni", &MatchWeapons::Muni)
        .field("GegnerMuni", &MatchWeapons::GegnerMuni)
        .field("Marker", &MatchWeapons::Marker)
        .op("Tap", &MatchWeapons::Tap);
    types.add<MatchItems>()
        .field("Sync", &MatchItems::Sync)
        .field("TornadoLinks", &MatchItems::TornadoLinks)
        .field("KometGegen", &MatchItems::KometGegen);
    types.add<InstantiateTowerMultiplayer>()
        .field("ID", &InstantiateTowerMultiplayer::ID)
        .field("Owner", &InstantiateTowerMultiplayer::Owner)
        .field("Turm", &InstantiateTowerMultiplayer::Turm)
        .field("Tower", &InstantiateTowerMultiplayer::Tower)
        .field("BossTurm", &InstantiateTowerMultiplayer::BossTurm)
        .field("text1_", &InstantiateTowerMultiplayer::text1_)
        .field("text2_", &InstantiateTowerMultiplayer::text2_);
}

// A field of the floor health, as a field of its match variant.
template <class M>
M HealthMultiplayer::*own(M Health::*member) {
    // Naming an inherited member gives a pointer typed to the base, even when written as
    // &HealthMultiplayer::Obj. The cast turns it into one of the derived class, which the language
    // allows for a base that is not virtual; M is deduced, so the field keeps its type.
    return static_cast<M HealthMultiplayer::*>(member);
}

// Several names differ by little, such as Fire, FireLittle and Firebool or Freeze and FreezeObj.
// Where two members share a type, a swapped pointer still compiles, so string and member must be
// compared by eye.
void register_match_damage(TypeRegistry& types) {
    types.add<HealthMultiplayer>()
        .field("Obj", own(&Health::Obj))
        .field("Leben", own(&Health::Leben))
        .field("Leben_", own(&Health::Leben_))
        .field("Gegner", own(&Health::Gegner))
        .field("FireLittle", own(&Health::FireLittle))
        .field("LightningObj", own(&Health::LightningObj))
        .field("Poison", own(&Health::Poison))
        .field("Freeze", own(&Health::Freeze))
        .field("verschiebung", own(&Health::verschiebung))
        .field("FireLittleObj", own(&Health::FireLittleObj))
        .field("LightningObj2", own(&Health::LightningObj2))
        .field("PoisonObj", own(&Health::PoisonObj))
        .field("FreezeObj", own(&Health::FreezeObj))
        .field("randFire", own(&Health::randFire))
        .field("Fire", own(&Health::Fire))
        .field("Lightning", own(&Health::Lightning))
        .field("Heal", own(&Health::Heal))
        .field("Firebool", own(&Health::Firebool))
        .field("Poisonbool", own(&Health::Poisonbool))
        .field("TornadoDamage", own(&Health::TornadoDamage))
        .field("LightningDamage", own(&Health::LightningDamage))
        .field("BulletDamage", own(&Health::BulletDamage))
        .field("animCam", own(&Health::animCam))
        .field("Particle", own(&Health::Particle))
        .field("AudioRiss", own(&Health::AudioRiss))
        .validate(&Health::validate);
}

}  // namespace

// The one function here that other code can call; the groups above are in the unnamed namespace.
void register_multiplayer_types(TypeRegistry& types) {
    register_lobby(types);
    register_match_setup(types);
    register_match_damage(types);
}

}  // namespace korvalin
