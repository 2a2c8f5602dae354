#pragma once
// The main wallet display: loads the balances, makes the first-run grant of
// 100 coins, and offers the two bonus buttons. Rewarders in its scene call
// Check() after they have written a new balance.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

class Coins : public Component {
public:
    static constexpr std::string_view kTypeName = "Coins";
    static constexpr std::int32_t kFirstRunGrant = 100;

    int Coin = 0;
    int Sterne = 0;
    Ref<Text> CoinText;
    Ref<Text> StarText;
    bool Ja = false;

    void Start() override;
    void Check();      // re-reads "Coin" and shows it (stars stay as they are)
    void PlusCoins();  // +1,000,000 coins
    void PlusStars();  // +10 stars

private:
    void show_coins();
    void show_stars();
};

// A passive wallet display that follows changes written by any component.
class Coins2 : public Component {
public:
    static constexpr std::string_view kTypeName = "Coins2";

    int Coin = 0;
    int Sterne = 0;
    Ref<Text> CoinText;
    Ref<Text> StarText;

    void Start() override;

private:
    void Check();
};

// The reset button: erases the whole save file and nothing else.
class DeleteAll : public Component {
public:
    static constexpr std::string_view kTypeName = "DeleteAll";
    void Delete();
};

}  // namespace korvalin
