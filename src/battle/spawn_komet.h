#pragma once
// A comet shower: drops a comet from one of five places every second and
// removes itself `Zeit` + 5 seconds after its creation. The player's shower
// lasts longer with the comet item's duration upgrade.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

struct ComponentBlueprint;

class SpawnKomet : public Component {
public:
    static constexpr std::string_view kTypeName = "SpawnKomet";
    static constexpr int kSpawnpoints = 5;
    static constexpr double kDropPeriod = 1;
    static constexpr double kTail = 5;  // seconds the shower lasts beyond `Zeit`

    TemplateRef KometObj;               // comet template
    ObjectRef Komet;                    // the comet last created
    std::vector<ObjectRef> Spawnpoint;  // the five drop places
    bool Ja = true;                     // keep dropping
    float Zeit = 0.1f;                  // shower time
    bool Gegner = false;                // the enemy's shower

    void Awake() override;

    // A shower without a comet template or without its five drop places is refused at load.
    static std::optional<std::string> validate(const ComponentBlueprint& blueprint);

private:
    Routine Drop();
    Routine End();
};

}  // namespace korvalin
