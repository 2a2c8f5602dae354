#pragma once
// The fight of a match. Each device mounts its player's weapons on his own
// floors from his saved tower, as a level does (kind and interval per
// floor, the ground floor at least kind 1). A tap on an own floor selects
// it, a tap on an opponent's floor gives it its target; the weapon then
// fires at its interval until the target falls. Each shot is also a message
// about the own tower; the other device plays it from its copy of the
// shooter's floor, so the projectile hits that device's own floor, and the
// damage is decided there. A shot that does not decode, is not newer than
// the last, comes from a floor the copy lacks or aims at a floor that is
// not there, or that its floor's declared weapon could not fire (another
// kind, no weapon, too fast: see ShotCheck), is dropped and counted, and
// fires nothing.
//
// The opponent's weapons are drawn on the copy of his tower: his device
// sends the kinds on his floors right after his tower's description, and
// his shots are checked against them (a device that sends none has every
// shot dropped). Weapons turn toward what they fire at on both devices. A
// freeze on a floor holds its weapon, as in a level.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/match_channel.h"
#include "multiplayer/room_access.h"
#include "multiplayer/shot_check.h"
#include "progress/tower.h"

namespace korvalin {

class SaveStore;

class MatchWeapons : public RoomListeningComponent {
public:
    static constexpr std::string_view kTypeName = "MatchWeapons";
    static constexpr std::uint8_t kShotCode = 5;
    static constexpr std::uint8_t kWeaponsCode = 8;  // the weapon kinds of a tower, about its object
    static constexpr int kFloors = tower::kFloorPlaces;
    static constexpr int kWeaponKinds = tower::kWeaponKinds;

    std::vector<TemplateRef> Waffen;      // weapon models, entry kind - 1
    std::vector<TemplateRef> Muni;        // own projectiles ("Bullet1".."Bullet8"), entry kind - 1
    std::vector<TemplateRef> GegnerMuni;  // the opponent's projectiles ("GBullet1".."GBullet8")
    ObjectRef Marker;                     // drawn over the selected floor

    void Awake() override;
    void Update() override;
    void on_match_message(const net::MatchMessage& message) override;

    // Bound to the tap areas of the floor places: "<actor>:<floor number>".
    // An own floor is selected; an opponent's floor becomes the target.
    void Tap(const std::string& place);
    void Auswaehlen(int floor);  // select own floor 1-5
    void GegnerTurm(int floor);  // aim the selected floor at opponent floor 1-5

    int selected() const { return selected_; }
    int shots_sent() const { return static_cast<int>(channel_.sent()); }
    int shots_played() const { return played_; }
    int dropped() const { return channel_.dropped(); }

    // A shot as it travels: the sequence, the shooting floor, its target and the weapon kind.
    struct Shot {
        std::uint32_t sequence = 0;
        int from = 0;    // 1-5, the shooter's own floor
        int target = 0;  // 1-5, the receiver's own floor
        int kind = 0;    // 1-8
    };
    static std::vector<std::uint8_t> encode(const Shot& shot);
    static std::optional<Shot> decode(const std::vector<std::uint8_t>& payload);

    // A tower's weapons as they travel: the kind (0 none, 1-8) on floors 1-5.
    using Kinds = std::array<int, kFloors>;
    static std::vector<std::uint8_t> encode(const Kinds& kinds);
    static std::optional<Kinds> decode_kinds(const std::vector<std::uint8_t>& payload);
    // The kinds the saved tower carries: "Waffe" + slot, the ground floor at least kind 1.
    static Kinds saved_kinds(const SaveStore& saves);

private:
    struct Gun {
        ObjectRef floor;  // the own floor carrying the weapon
        int kind = 0;
        float interval = 1;
        ObjectRef target;  // the opponent's floor aimed at
        int target_number = 0;
        double next = 0;  // game time of the next shot
    };

    void mount();
    void select(int floor);
    void fire(Gun& gun, int from);
    void play(const Shot& shot);
    void launch(const TemplateRef& projectile, const GameObject& from, const GameObject& to);
    // The weapon model of `kind` on floor `number`, facing the other tower; the floor's own if it has one.
    GameObject* mount_model(GameObject& floor, int number, int kind);
    void show_opponent_weapons(const Kinds& kinds);
    static void turn(GameObject& floor, const GameObject& target);
    void drop(const char* why);

    bool mounted_ = false;
    std::vector<Gun> guns_;
    int selected_ = 0;
    MatchChannel channel_;  // sequences sent and taken, messages dropped
    int played_ = 0;
    ShotCheck shot_check_;  // the opponent's shots against the weapons his device declared
};

}  // namespace korvalin
