/*
 * Compares today's date with the stored one to decide whether the gift is shown, and pays a random
 * reward when it is opened. Start must run first, because GeschenkOpen stores the date that Start
 * read.
 */
#include "quests/daily_gift.h"

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "quests/calendar_day.h"

namespace korvalin {

void Time::Start() {
    const LocalDateTime today = engine().services().clock.now();
    Days = today.day;
    Month = today.month;
    SaveStore& s = store();
    read_into(s, keys::Coin, Coin);
    // The very first day shows no gift.
    if (!s.Exists(keys::Day)) {
        s.WriteInt(keys::Day, Days);
        s.WriteInt(keys::Month, Month);
    }
    read_into(s, keys::Day, Day2);
    read_into(s, keys::Month, Month2);
    // Stored 31 December against 1 January: neither stored value is smaller, but month 1 is before
    // 12, so the gift is due.
    if (is_new_day(Day2, Month2, Days, Month)) {
        if (GameObject* gift = Geschenk.get()) gift->set_active(true);
    }
}

void Time::GeschenkOpen() {
    // Once opened (or never shown) the gift is out of reach.
    GameObject* gift = Geschenk.get();
    if (opened_ || (gift && !gift->active_in_hierarchy())) return;
    opened_ = true;
    SaveStore& s = store();
    // The date is stored on opening, not on showing, so an unopened gift is offered again.
    s.WriteInt(keys::Day, Days);
    s.WriteInt(keys::Month, Month);
    PlusCoins = random().range(kRewardMin, kRewardMaxExcluded);
    if (CoinText) CoinText->text = std::to_string(PlusCoins);
    if (Anim) Anim->SetTrigger("1");
    change_coins(s, Coin, PlusCoins);
    if (CoinsScript) CoinsScript->Check();
    if (StartA) StartA->Pause();
    if (Open) Open->Play();
}

}  // namespace korvalin
