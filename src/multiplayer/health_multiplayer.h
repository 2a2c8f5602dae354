#pragma once
// A floor's hit points in the two-player match: the floor health of a level
// with the match's own projectile table, no hit-point bar, no comet or gift
// contacts, no modifiers from levels won or weapon upgrades, and the floors
// of its tower renamed gapless ("Tower 1" upward) when one falls. Each
// device computes the damage of the floors of its own tower.
#include "battle/health.h"

namespace korvalin {

class HealthMultiplayer : public Health {
public:
    static constexpr std::string_view kTypeName = "HealthMultiplayer";

    // What a tornado and a lightning take from a floor, by the upgrade level
    // (0-1) of the player who used it.
    static float tornado_damage(float level) { return level * 15 + 25; }
    static float lightning_damage(float level) { return level * 20 + 10; }
    // On an own floor: the opponent's tornado or lightning, played here from
    // his message, takes what his upgrade level says.
    void opponent_tornado(float level) { TornadoDamage = tornado_damage(level); }
    void opponent_lightning(float level) { LightningDamage = lightning_damage(level); }

protected:
    void derive_modifiers() override;
    bool reacts_to(std::string_view tag) const override;
    const ProjectileRows& projectile_rows() const override;
    float projectile_bonus() const override { return 0; }
    int roll_reduction() const override { return 0; }
    void update_bar() override {}
    void on_falling() override;
};

}  // namespace korvalin
