/*
 * Copies typed values out of a save store into SavedKey records and writes them back. The stored
 * type, read first, decides which one field of the record is filled, and put_saved_values chooses
 * the matching write by the same type. SavedReads builds its list through read_saved, one key at a
 * time.
 */
#include "replay/saved_values.h"

#include <algorithm>

namespace korvalin::replay {

std::optional<SavedKey> read_saved(SaveStore& store, std::string_view key) {
    const auto type = store.TypeOf(key);
    if (!type) return std::nullopt;
    SavedKey saved;
    saved.key = std::string(key);
    saved.type = *type;
    switch (*type) {
        case StoredType::Int: saved.int_value = store.ReadInt(key); break;
        case StoredType::Float: saved.float_value = store.ReadFloat(key); break;
        case StoredType::Bool: saved.bool_value = store.ReadBool(key); break;
        case StoredType::Text: saved.text_value = store.ReadText(key); break;
    }
    return saved;
}

void put_saved_values(SaveStore& store, const std::vector<SavedKey>& saved) {
    for (const SavedKey& k : saved) {
        switch (k.type) {
            case StoredType::Int: store.WriteInt(k.key, k.int_value); break;
            case StoredType::Float: store.WriteFloat(k.key, k.float_value); break;
            case StoredType::Bool: store.WriteBool(k.key, k.bool_value); break;
            case StoredType::Text: store.WriteText(k.key, k.text_value); break;
        }
    }
}

void SavedReads::saw(std::string_view key) {
    if (reading_) return;  // the reads below ask the store too
    const auto at = std::lower_bound(seen_.begin(), seen_.end(), key);
    if (at != seen_.end() && *at == key) return;
    // The key is noted before it is read, even when the store lacks it. A value the game writes
    // under it later is then not mistaken for one that was there at the first ask.
    seen_.insert(at, std::string(key));
    reading_ = true;
    if (auto saved = read_saved(store_, key)) kept_.push_back(std::move(*saved));
    reading_ = false;
}

}  // namespace korvalin::replay
