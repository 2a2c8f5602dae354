#pragma once
// The one reader of the tower the builder saved ("Etagen", "Upgrade" + place,
// "Waffe" + place). Every reader of these keys takes them from here, so a
// damaged or hand-edited save is read alike everywhere: a value outside its
// range is used clamped to it, and reported once, as
//   "<owner>: stored <key> <value> is outside <lowest> to <highest>; using <fit>";
// the store itself is left as it is. A reader made without a log reports
// nothing (a component whose neighbour reports the same key).
//
// Each value also says whether its key was absent, so a component that keeps
// its own value on absence (the enemy's item count keeps the last level's)
// keeps that rule; an absent key reads 0.
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "progress/tower.h"

namespace korvalin {

struct StoredInt {
    int value = 0;  // within its range; 0 when absent
    bool absent = true;

    // The stored value, or `kept` when the key is absent.
    int or_keep(int kept) const { return absent ? kept : value; }
};

class SavedTower {
public:
    // Reports nothing.
    explicit SavedTower(const SaveStore& store) : store_(store) {}
    // Reports values out of range to `log`, naming `owner` ("builder slot 2").
    SavedTower(const SaveStore& store, Log& log, std::string owner)
        : store_(store), log_(&log), owner_(std::move(owner)) {}

    // "Etagen", 0-4. Several components of one scene read it; `report` false
    // leaves the report to one of them.
    StoredInt floors(bool report = true) const;
    // "Upgrade" + place, 0-7.
    StoredInt material(int place) const;
    // "Waffe" + place, 0-8 (0 no weapon).
    StoredInt weapon(int place) const;

private:
    const SaveStore& store_;
    Log* log_ = nullptr;
    std::string owner_;

    StoredInt read(std::string_view key, int highest, bool report) const;
};

}  // namespace korvalin
