#pragma once
// The page switch of the builder: one page shown, the others hidden. The
// tower and its weapons share one page, so `WeaponSeite` and `TowerSeite` may
// name the same object; the character page is a page of its own.
#include <string_view>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"

namespace korvalin {

class Seiten : public Component {
public:
    static constexpr std::string_view kTypeName = "Seiten";

    ObjectRef WeaponSeite;
    ObjectRef ItemSeite;
    ObjectRef TowerSeite;
    ObjectRef CharacterSeite;
    Ref<AudioSource> Uebergang;  // the page-change sound

    void Weapon() { show(WeaponSeite); }
    void Items() { show(ItemSeite); }
    void Towers() { show(TowerSeite); }
    void Characters() { show(CharacterSeite); }

private:
    void show(const ObjectRef& page);
};

}  // namespace korvalin
