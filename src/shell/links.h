#pragma once
// The links panel's buttons: the maker's social pages and store pages.
#include "platform/core/component.h"

namespace korvalin {

class Links : public Component {
public:
    static constexpr std::string_view kTypeName = "Links";

    void Twitter();
    void Insta();
    void Website();
    void Itch();
    void GooglePlay();
};

}  // namespace korvalin
