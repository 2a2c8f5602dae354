#include "battle/level_win_lose.h"

#include "battle/tags.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "shell/audio_helpers.h"
#include "shell/persistent_music.h"
#include "shell/scene_names.h"

namespace korvalin {

void LevelWinLose::Start() {
    if (!Gegner) return;
    if (GameObject* music = world().find_with_tag(tags::Audio))
        if (auto* manager = music->get<PersistentMusic>()) manager->Play();
    const SaveStore& s = store();
    read_into(s, keys::Coin, Coin);
    read_into(s, keys::Level, LevelBefore);
    read_into(s, keys::Stars(Level), StarsBefore);
    read_into(s, keys::Star, AllStar);
    co = start_routine(StarClock());
}

Routine LevelWinLose::StarClock() {
    co_await wait(Zeit);
    SternInt = 2;
    hide(Sterne, 2);
    co_await wait(Zeit / kTwoStarDivisor);
    SternInt = 1;
    hide(Sterne, 1);
    Ja = false;
}

void LevelWinLose::OnTriggerEnter(GameObject& other) {
    GameObject* music = world().find_with_tag(tags::Audio2);
    Musik2 = music ? Ref<AudioSource>(music->ref(), music->get<AudioSource>()) : Ref<AudioSource>{};
    if (!other.compare_tag(tags::BossTower) && !other.compare_tag(tags::BossTower2)) return;
    // One end per level: a top piece touching again (or with a second shape)
    // before the freeze must not count the stars and coins twice.
    if (ended_) return;
    ended_ = true;
    if (Gegner) win();
    else lose();
}

void LevelWinLose::lose() {
    if (LoseObj) LoseObj->set_active(true);
    pause_if_set(Musik2);
    end_wait_ = start_routine(EndWait());
}

void LevelWinLose::win() {
    SaveStore& s = store();
    if (WinObj) WinObj->set_active(true);
    if (SternInt > StarsBefore) {
        AllStar = saturating_add(AllStar, static_cast<std::int64_t>(SternInt) - StarsBefore);
        s.WriteInt(keys::Star, AllStar);
        s.WriteInt(keys::Stars(Level), SternInt);
    }
    pause_if_set(Musik2);
    const std::int64_t earned = static_cast<std::int64_t>(LevelCoins) * SternInt;
    std::int32_t balance = 0;
    if (LevelBefore < Level) {
        s.WriteInt(keys::Star, AllStar);
        s.WriteInt(keys::Level, Level);
        LevelBefore = Level;
        balance = saturating_add(Coin, earned);
    } else {
        // A replay pays half, rounded toward zero.
        balance = saturating_add(Coin, earned / 2);
    }
    PlusCoins = balance;
    s.WriteInt(keys::Coin, PlusCoins);
    if (Coins) Coins->text = std::to_string(static_cast<std::int64_t>(PlusCoins) - Coin) + " $";
    Coin = PlusCoins;
    if (SternInt == 2) {
        hide(Sterne2, 0);
    } else if (SternInt == 1) {
        hide(Sterne2, 0);
        hide(Sterne2, 1);
    }
    end_wait_ = start_routine(EndWait());
}

Routine LevelWinLose::EndWait() {
    co_await wait(kEndWait);
    // An end panel button pressed in this same frame is already taking the
    // player to another scene: the freeze must not land there.
    if (!Level50 && !engine().scenes().loading()) engine().set_time_scale(0);
}

void LevelWinLose::NextLevel() {
    // The freeze must not land on the next level in the frame before it loads.
    stop_routine(end_wait_);
    engine().set_time_scale(1);
    engine().scenes().load(scenes::Level(Level + 1));
}

void LevelWinLose::hide(const std::vector<ObjectRef>& list, std::size_t index) {
    if (index < list.size() && list[index]) list[index]->set_active(false);
}

}  // namespace korvalin
