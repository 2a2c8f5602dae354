#pragma once
// Lets a new floor model replace the old one at the same place: armed 0.1 s
// after creation, the model removes itself when a floor model touches it. The
// old model, already armed, goes; the new one ignores the old.
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class DestroyTurm : public Component {
public:
    static constexpr std::string_view kTypeName = "DestroyTurm";
    static constexpr double kArmDelay = 0.1;

    int Ja = 0;  // 1 once armed

    void Awake() override;
    void OnTriggerEnter(GameObject& other) override;

private:
    Routine Arm();
};

}  // namespace korvalin
