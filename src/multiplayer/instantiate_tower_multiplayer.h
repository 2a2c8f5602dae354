#pragma once
// One floor place of a tower in the match scene. On the device of the
// player the place belongs to, it builds that floor from his saved tower:
// the material from "Upgrade" + floor, present when the floor number is
// within "Etagen"; the ground floor also shows his name. The floor models
// are a level's; the copy made here carries HealthMultiplayer in place of
// their Health, with the same settings.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

class InstantiateTowerMultiplayer : public Component {
public:
    static constexpr std::string_view kTypeName = "InstantiateTowerMultiplayer";

    int ID = 0;                     // floor number 0-5, 0 the ground floor
    int Owner = 1;                  // the actor whose tower this place is part of (its network view)
    std::vector<TemplateRef> Turm;  // floor models by material level 0-7
    ObjectRef Tower;                // the floor built here
    TemplateRef BossTurm;           // the top piece, on the place above the highest floor
    Ref<Text> text1_;
    Ref<Text> text2_;

    void Start() override;
    // The place belongs to the local player.
    bool IsMine() const;
    // On the other device's places: the copy of his floor, of this material.
    // It takes no damage here; its owner's device says when it falls.
    void BuildCopy(int material);
    // The top piece on this place, above a tower of `floors` floors beyond the ground floor.
    void PlaceTopPiece();
    // The top piece placed here, or null.
    GameObject* top_piece() const { return TopPiece.get(); }

private:
    // The floor model with the match's floor health in place of a level's,
    // or (for a copy of the opponent's floor) with no floor health at all.
    std::shared_ptr<const ObjectBlueprint> match_model(const TemplateRef& model, bool with_health) const;
    const TemplateRef* model(int material) const;

    static constexpr float kTopPieceDrop = 0.2f;
    static constexpr float kTopPieceDepth = -15;

    std::shared_ptr<const ObjectBlueprint> built_from_;
    ObjectRef TopPiece;
    int Tuerme = 0;
    int TurmUpgrade = 0;
    std::string Name_;
};

}  // namespace korvalin
