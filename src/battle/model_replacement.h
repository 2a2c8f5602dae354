#pragma once
// Lets a newly created model replace the older one at the same place: armed
// 0.1 s after creation, a model removes itself when a model of its kind (by
// tag) touches it. The old model, already armed, goes; the new one ignores the
// old. The builder creates each new floor or weapon model over the old one.
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class ModelReplacement : public Component {
public:
    static constexpr double kArmDelay = 0.1;

    int Ja = 0;  // 1 once armed

    void Awake() override;
    void OnTriggerEnter(GameObject& other) override;

protected:
    explicit ModelReplacement(std::string_view replaced_by) : replaced_by_(replaced_by) {}

private:
    std::string_view replaced_by_;
    Routine Arm();
};

}  // namespace korvalin
