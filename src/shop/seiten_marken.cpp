/*
 * Polls whether each page is active in the hierarchy and restyles its tab to match, so no page
 * switch has to report here.
 */
#include "shop/seiten_marken.h"

#include <algorithm>

#include "platform/media/controls.h"

namespace korvalin {

void SeitenMarken::Update() {
    // The shorter list bounds the loop, so a tab without a partner keeps its look.
    const std::size_t n = std::min(Tasten.size(), Seiten.size());
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* tab = Tasten[i].get();
        const GameObject* page = Seiten[i].get();
        if (!tab) continue;
        const bool shown = page && page->active_in_hierarchy();
        if (auto* image = tab->get<Image>()) image->color = shown ? kShown : kOther;
        if (GameObject* mark = tab->find_child("Marke"); mark && mark->active_self() != shown) mark->set_active(shown);
    }
}

}  // namespace korvalin
