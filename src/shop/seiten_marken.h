#pragma once
// Marks the builder's tab whose page is shown: the tab stands out bright with
// its mark under the label, the others are dimmed. Entry i of `Tasten` is
// the tab of page i of `Seiten`.
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class SeitenMarken : public Component {
public:
    static constexpr std::string_view kTypeName = "SeitenMarken";
    static constexpr Color kShown{255, 255, 255, 255};
    static constexpr Color kOther{196, 178, 160, 255};

    std::vector<ObjectRef> Tasten;  // the tabs; each has an Image and a child "Marke"
    std::vector<ObjectRef> Seiten;  // their pages

    void Update() override;
};

}  // namespace korvalin
