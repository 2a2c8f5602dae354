#pragma once
// One slot of the player's tower in a level. Six slots stand one above the
// other (ID 0 the ground, up to 5). At scene start each slot rebuilds its
// floor and weapon from what the builder saved, and the slot above the
// highest floor places the top piece. A tap on the own floor selects it, a
// tap on an enemy floor gives the selected floor its target; the weapon then
// fires at the floor's interval until the target falls or is renamed.
//
// When a floor falls the floors above drop by one place. Every 0.075 s each
// slot checks that its floor still stands under its name; a slot whose floor
// is gone takes over the floor above with its weapon, target and shooting
// state, passed down through three scratch keys in the save store.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/line.h"

namespace korvalin {

struct ComponentBlueprint;

class LevelTuerme : public Component {
public:
    static constexpr std::string_view kTypeName = "LevelTuerme";

    // The slots are the tower's places (progress/tower.h): 0 to 5, the top
    // one holding at most the top piece.
    static constexpr double kCheckPeriod = 0.075;
    static constexpr double kSelectBlock = 0.8;  // no selection after taking over a floor
    static constexpr int kAimTurns = 7;          // aim-in after a shift
    static constexpr double kAimStep = 0.15;
    static constexpr int kBeamSteps = 18;  // the beam follows a moved laser weapon
    static constexpr double kBeamStep = 0.1;
    static constexpr float kShotDepth = 1;
    static constexpr float kFlashDepth = -20;
    static constexpr float kTopPieceDrop = 0.2f;
    static constexpr float kTopPieceDepth = -15;
    static constexpr float kShiftDepthStep = 0.1f;  // a taken-over floor is drawn this much nearer
    // Where a weapon sits on a floor that has moved down to the ground.
    static constexpr Vec3 kGroundWeaponPlace{3.07f, -1.61f, -2};

    int Tuerme = 0;                        // extra floors ("Etagen"); after a shift this slot's ID
    int TurmUpgrade = 0;                   // material level of the floor in this slot
    int ID = 0;                            // slot number, 0 (ground) to 5
    std::vector<TemplateRef> Turm;         // floor models by material level
    std::vector<TemplateRef> Waffen;       // weapon models, entry kind - 1
    ObjectRef UI;                          // the slot's tap area, shown once the floor is built
    std::vector<ObjectRef> WaffeTrans;     // weapon places, one per slot ID
    TemplateRef BossTurm;                  // the top piece
    std::vector<ObjectRef> AuswaehlenObj;  // selection markers by material level
    std::vector<TemplateRef> Muni;         // projectiles, entry kind - 1
    ObjectRef Target;                      // the enemy floor aimed at
    int Waffe = 0;                         // weapon kind of the floor in this slot, 0 none
    ObjectRef Tower;                       // the floor in this slot
    ObjectRef Weapon;                      // its weapon model
    bool Auswahlbool = false;              // selected, waiting for an enemy floor
    ObjectRef Waffedrehen;                 // the weapon's turning part
    ObjectRef FirePoint;                   // the muzzle
    bool Ja = false;                       // the floor is shooting
    std::string Tag;                       // tag of the taken-over floor's child "Tag"
    bool Shootbool = true;                 // false while a freeze object touches the slot
    Ref<Line> linerenderer;                // the laser beam
    float Shoottime = 1;                   // seconds between shots
    RoutineHandle co;                      // the running shooting routine
    std::string name2;                     // name of the targeted enemy floor
    bool Ja2 = false;                      // this slot was shooting when its floor went
    std::vector<TemplateRef> Particle;     // muzzle flashes, entry kind - 1
    int Blitz = 0;                         // currents touching the slot
    float Shoottime2 = 0;                  // the interval in force before the first current
    bool Auswahl = true;                   // can be selected; false for 0.8 s after a shift

    void Start() override;
    void OnTriggerEnter(GameObject& other) override;
    void OnTriggerExit(GameObject& other) override;

    // Bound to the tap on the own floor.
    void Auswaehlen();
    // Bound to the deselect control.
    void Abwählen();
    // Bound to the tap on an enemy floor, with that floor's name. Every slot
    // gets the call; only a selected one reacts.
    void GegnerTurm(const std::string& name);

    // Refuses slot data that the slot would index outside of.
    static std::optional<std::string> validate(const ComponentBlueprint& blueprint);

private:
    RoutineHandle aim_in_;        // turning toward the target after a shift
    RoutineHandle beam_follow_;   // moving the beam's start after a shift
    RoutineHandle select_block_;  // setting Auswahl again

    Routine Shoot();
    Routine AimIn();
    Routine BeamFollow();
    Routine SelectBlock();

    void build_floor();
    void place_top_piece();
    void check_slot();
    void take_over(GameObject& floor, bool was_shooting);

    GameObject* enemy_floor(const std::string& name) const;
    bool target_holds() const;
    bool owns_floor() const;
    void take_weapon_parts(GameObject& weapon);
    void aim();
    void fire();
    void stop_firing();
    GameObject* beam_object() const;
    void take_beam();
    void set_beam_start();
    void set_beam_end();
    void show_marker(bool shown);

    int checked(std::string_view what, int value, int lowest, int highest);
    int material_from_tag(const std::string& tag);
};

}  // namespace korvalin
