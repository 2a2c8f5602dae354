#pragma once
// A falling comet of a comet shower. On touching a floor of the other side it
// gives the camera its comet shake, leaves an explosion and removes itself.
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/animator.h"

namespace korvalin {

class Komet : public Component {
public:
    static constexpr std::string_view kTypeName = "Komet";

    bool Gegner = false;    // an enemy comet: it acts on the player's floors
    TemplateRef Ex;         // explosion
    ObjectRef ExObj;        // its last copy
    Vec2 Scale_{1, 1};      // scale given to the explosion copy
    Ref<Animator> animCam;  // the camera's shake animator, found at creation

    void Awake() override;
    void OnTriggerEnter(GameObject& other) override;
};

}  // namespace korvalin
