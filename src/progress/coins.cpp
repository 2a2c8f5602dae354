/*
 * Shows the coin and star balances held in the save store and changes them for the first-run grant
 * and the bonus buttons. The store is the shared state: the fields are copies, refreshed by
 * reading before they are shown or added to.
 */
#include "progress/coins.h"

#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void Coins::Start() {
    SaveStore& s = store();
    read_into(s, keys::Coin, Coin);
    read_into(s, keys::CoinsAnfang, Ja);
    // Only a zero balance with the flag unset is a first run: spending down
    // to zero later grants nothing, erasing the store grants again.
    if (Coin == 0 && !Ja) {
        Coin = kFirstRunGrant;
        // The balance is written before the flag: with only the first write done, the next start
        // finds 100 coins and grants nothing more.
        s.WriteInt(keys::Coin, Coin);
        s.WriteBool(keys::CoinsAnfang, true);
    }
    read_into(s, keys::Star, Sterne);
    show_coins();
    show_stars();
}

void Coins::Check() {
    read_into(store(), keys::Coin, Coin);
    show_coins();
}

void Coins::PlusCoins() {
    change_coins(store(), Coin, 1'000'000);
    show_coins();
}

void Coins::PlusStars() {
    // Another component may have written stars since Start, and adding to the old copy would undo
    // that.
    read_into(store(), keys::Star, Sterne);
    Sterne = saturating_add(Sterne, 10);
    store().WriteInt(keys::Star, Sterne);
    show_stars();
}

void Coins::show_coins() {
    if (CoinText) CoinText->text = std::to_string(Coin);
}

void Coins::show_stars() {
    if (StarText) StarText->text = std::to_string(Sterne);
}

void Coins2::Start() {
    Check();
    repeat(1.0, 0.2, [this] { Check(); });
}

void Coins2::Check() {
    read_into(store(), keys::Coin, Coin);
    read_into(store(), keys::Star, Sterne);
    if (CoinText) CoinText->text = std::to_string(Coin);
    if (StarText) StarText->text = std::to_string(Sterne);
}

void DeleteAll::Delete() { store().EraseFile(SaveStore::kDefaultFile); }

}  // namespace korvalin
