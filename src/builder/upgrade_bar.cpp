#include "builder/upgrade_bar.h"

#include <algorithm>

#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

namespace {

// The image shows at most a full bar.
void show(const Ref<Image>& image, float fill) {
    if (image) image->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

}  // namespace

void Upgrade::Start() {
    read_into(store(), keys::Fillamount(ID), fill);
    show(imageComp, fill);
}

void Upgrade::Upgrade_() {
    fill += kStep;
    store().WriteFloat(keys::Fillamount(ID), fill);
    show(imageComp, fill);
}

}  // namespace korvalin
