#pragma once
// The saved values a recording keeps: a key's type and value as the store
// holds it, and putting kept values back into a (scratch) store.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/store/save_store.h"
#include "replay/replay.h"

namespace korvalin::replay {

// The key as stored now, or nothing when it is absent.
std::optional<SavedKey> read_saved(SaveStore& store, std::string_view key);
void put_saved_values(SaveStore& store, const std::vector<SavedKey>& saved);

// Keeps each key the game asks the store for, the first time it asks.
class SavedReads {
public:
    explicit SavedReads(SaveStore& store) : store_(store) {}
    void saw(std::string_view key);
    const std::vector<SavedKey>& kept() const { return kept_; }

private:
    SaveStore& store_;
    std::vector<std::string> seen_;  // sorted
    std::vector<SavedKey> kept_;
    bool reading_ = false;
};

}  // namespace korvalin::replay
