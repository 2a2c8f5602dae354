/*
 * Re-reads the stored balance before adding, so a stale copy cannot overwrite a newer amount.
 */
#include "progress/store_idioms.h"

#include "progress/keys.h"

namespace korvalin {

std::int32_t change_coins(SaveStore& store, std::int32_t& copy, std::int64_t amount) {
    read_into(store, keys::Coin, copy);
    copy = saturating_add(copy, amount);
    store.WriteInt(keys::Coin, copy);
    return copy;
}

}  // namespace korvalin
