/*
 * Publishes the fields and operations of the coin display types to the type registry under fixed
 * names, each bound to a C++ member; Coins2 is given fields alone, DeleteAll a single operation.
 */
#include "platform/core/reflection.h"
#include "progress/coins.h"

namespace korvalin {

void register_progress_types(TypeRegistry& types) {
    types.add<Coins>()
        .field("Coin", &Coins::Coin)
        .field("Sterne", &Coins::Sterne)
        .field("CoinText", &Coins::CoinText)
        .field("StarText", &Coins::StarText)
        .field("Ja", &Coins::Ja)
        .op("Check", &Coins::Check)
        .op("PlusCoins", &Coins::PlusCoins)
        .op("PlusStars", &Coins::PlusStars);
    // The labels match those of Coins.
    types.add<Coins2>()
        .field("Coin", &Coins2::Coin)
        .field("Sterne", &Coins2::Sterne)
        .field("CoinText", &Coins2::CoinText)
        .field("StarText", &Coins2::StarText);
    types.add<DeleteAll>().op("Delete", &DeleteAll::Delete);
}

}  // namespace korvalin
