#pragma once
// A floor's hit points, on both towers. Every loss and gain of a floor goes
// through here: the damage of whatever tagged object touches the floor, the
// fire and poison ticks, the chance effects a hit leaves on the floor, the six
// damage-stage pictures, the hit-point bar and the floor's destruction at zero.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"

namespace korvalin {

struct ComponentBlueprint;

class Health : public Component {
public:
    static constexpr std::string_view kTypeName = "Health";
    static constexpr std::size_t kPictures = 6;  // undamaged look + stages 1-5

    std::vector<ObjectRef> Obj;  // damage-stage pictures: 0 undamaged, 1-5 the stages
    float Leben = 50;            // current hit points
    float Leben_ = 0;            // maximum, copied from Leben at scene start
    bool Gegner = false;         // a floor of the enemy tower
    TemplateRef FireLittle;      // small fire effect
    TemplateRef LightningObj;    // lightning flash effect
    TemplateRef Poison;          // poison cloud effect
    TemplateRef Freeze;          // freeze effect
    float verschiebung = 0;      // horizontal offset of the small fire from the floor's centre
    ObjectRef FireLittleObj;     // the last copy of each effect put on the floor
    ObjectRef LightningObj2;
    ObjectRef PoisonObj;
    ObjectRef FreezeObj;
    int randFire = 0;         // added to the fire roll bounds: larger is rarer
    bool Fire = false;        // the floor can catch fire (fire rolls and fire ticks)
    bool Lightning = false;   // the floor can be struck (lightning rolls)
    float Heal = 0.075f;      // hit points one "Heal" contact restores (derived at scene start)
    bool Firebool = false;    // a "Fire" contact is in progress
    bool Poisonbool = false;  // a "Poison" contact is in progress
    float TornadoDamage = 0.1f;
    float LightningDamage = 0.1f;
    float KometDamage = 0.2f;    // comet upgrade fill; enters the enemy floors' comet damage
    bool BulletDamage = true;    // false while a shield touches the floor
    Ref<Animator> animCam;       // the camera's shake animator
    TemplateRef Particle;        // destruction effect
    Ref<AudioSource> AudioRiss;  // crack sound of a stage change
    int Level = 0;               // highest level won (enemy floors)
    float Items = 0;             // ten times the sampled player floor's effect fill (enemy floors)
    int Items2 = 0;              // Items truncated: lowers the player's effect roll bounds
    float ShootD = 0;            // bonus damage of every player projectile (enemy floors)
    Ref<Animator> SlideAnim;     // the bar's animator: bool "1" shows it
    Ref<Slider> Slider_;         // the hit-point bar
    bool SlideJa = false;        // the bar routine is running
    RoutineHandle co;            // the running bar routine

    void Start() override;
    void OnTriggerEnter(GameObject& other) override;
    void OnTriggerExit(GameObject& other) override;

    // Makes the floor practically indestructible (the tutorial's guided steps).
    void AddHealth();

    Routine FireRoutine();
    Routine PoisonRoutine();
    Routine SliderC();

    // Load-time check: six pictures and every effect template.
    static std::optional<std::string> validate(const ComponentBlueprint& blueprint);

    // What a hit or a lightning strike can leave on the floor.
    enum class Effect { None, SmallFire, LightningFlash, Frozen, PoisonCloud };

    // Which floor flag lets a projectile's effect roll happen at all.
    enum class Gate { Always, Fire, Lightning };
    // One row of a side's projectile table, by weapon kind 1-8. Fire-gated
    // rolls add the floor's randFire to their bound.
    struct ProjectileRow {
        float base;
        Gate gate;
        int bound;
        Effect effect;
        float extra;
    };
    using ProjectileRows = std::array<ProjectileRow, 8>;

protected:
    // What a variant of the floor (the two-player match's) does otherwise.
    virtual void derive_modifiers();
    // False for a tag this floor takes no contact from at all.
    virtual bool reacts_to(std::string_view /*tag*/) const { return true; }
    virtual const ProjectileRows& projectile_rows() const;
    // Added to a projectile's base damage, taken from its roll bound.
    virtual float projectile_bonus() const { return Gegner ? ShootD : 0.0f; }
    virtual int roll_reduction() const { return Gegner ? Items2 : 0; }
    virtual void update_bar();
    // The floor is at zero: its destruction effect is made, the floor goes next.
    virtual void on_falling() {}

    void derive_player_modifiers();
    void shake(std::string_view trigger);

private:
    // Damage of one fire and one poison tick: fixed, except on enemy floors
    // once the player has bought the fire or poison damage upgrade.
    float fire_tick_ = 2;
    float poison_tick_ = 1.25f;

    void derive_enemy_modifiers();
    void apply_projectile(const std::string& tag);
    bool effect_roll(int bound);
    void put_effect(Effect effect);
    void check_stage_and_zero();
};

}  // namespace korvalin
