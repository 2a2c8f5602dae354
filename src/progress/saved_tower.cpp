/*
 * Reads tower values from the save store through read(), which returns early for an absent key and
 * otherwise clamps to 0 up to the caller's limit.
 */
#include "progress/saved_tower.h"

#include <algorithm>

#include "progress/keys.h"
#include "progress/stored_range.h"

namespace korvalin {

StoredInt SavedTower::read(std::string_view key, int highest, bool report) const {
    if (!store_.Exists(key)) return {};
    const int stored = store_.ReadInt(key);
    // Both returns clamp alike; only this one can also report.
    if (log_) return {fit_stored(*log_, owner_, key, stored, 0, highest, report), false};
    return {std::clamp(stored, 0, highest), false};
}

StoredInt SavedTower::floors(bool report) const { return read(keys::Etagen, tower::kMaxExtraFloors, report); }

StoredInt SavedTower::material(int place) const { return read(keys::Upgrade(place), tower::kTopMaterial, true); }

StoredInt SavedTower::weapon(int place) const { return read(keys::Waffe(place), tower::kWeaponKinds, true); }

}  // namespace korvalin
