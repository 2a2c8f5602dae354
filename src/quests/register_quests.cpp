/*
 * Describes the quest, daily gift, notification and ad components to the type registry under fixed
 * names. Each add opens one type; the chained field calls pair a name with a data member, and the
 * op calls pair one with a method. register_quests_types is the entry point and runs three
 * helpers, each with its own types, so no type is added twice. The names are separate string
 * literals: renaming a C++ member leaves them as they were, and a lookup by name has to use the
 * string.
 */
#include "platform/core/reflection.h"
#include "quests/ads.h"
#include "quests/daily_gift.h"
#include "quests/geschenk_quest.h"
#include "quests/notifications.h"
#include "quests/quest.h"
#include "quests/szene_eins.h"

namespace korvalin {

namespace {

// The member pointers are checked by the compiler, so removing a Quest member stops the build
// here, while a misspelt string compiles unnoticed.
void register_quest_board(TypeRegistry& types) {
    types.add<Quest>()
        .field("CoinText", &Quest::CoinText)
        .field("TextVon", &Quest::TextVon)
        .field("Ready", &Quest::Ready)
        .field("SocialNetork", &Quest::SocialNetork)
        .field("Anim", &Quest::Anim)
        .field("Anim2", &Quest::Anim2)
        .field("PlusCoinText", &Quest::PlusCoinText)
        .field("CoinScript", &Quest::CoinScript)
        .field("Open", &Quest::Open)
        .field("Ausrufezeichen", &Quest::Ausrufezeichen)
        .field("Elfobj", &Quest::Elfobj)
        .field("CObj", &Quest::CObj)
        .field("Quest1", &Quest::Quest1)
        .field("Quest2", &Quest::Quest2)
        .field("Quest3", &Quest::Quest3)
        .field("Quest4", &Quest::Quest4)
        .field("Quest5", &Quest::Quest5)
        .field("QuestWE", &Quest::QuestWE)
        .field("Coin", &Quest::Coin)
        .field("Stars", &Quest::Stars)
        .field("Level", &Quest::Level)
        .field("Tuerme", &Quest::Tuerme)
        .field("Geschenke", &Quest::Geschenke)
        .field("Character", &Quest::Character)
        .field("SocialMedia", &Quest::SocialMedia)
        .op("Collect1", &Quest::Collect1)
        .op("Collect2", &Quest::Collect2)
        .op("Collect3", &Quest::Collect3)
        .op("Collect4", &Quest::Collect4)
        .op("Collect5", &Quest::Collect5)
        .op("CollectWeihnachtsEdition", &Quest::CollectWeihnachtsEdition)
        .op("Twitter", &Quest::Twitter)
        .op("Insta", &Quest::Insta)
        .op("Website", &Quest::Website)
        .op("Itch", &Quest::Itch)
        .op("GooglePlay", &Quest::GooglePlay);
    types.add<QuestAuswaehlen>()
        .field("Ja", &QuestAuswaehlen::Ja)
        .field("Anim", &QuestAuswaehlen::Anim)
        .field("Audio", &QuestAuswaehlen::Audio)
        .field("Ausrufezeichen", &QuestAuswaehlen::Ausrufezeichen)
        .op("Auswaehlen", &QuestAuswaehlen::Auswaehlen);
}

void register_day_rewards(TypeRegistry& types) {
    // count_streak and SwitchToMenu are private and stay unregistered; Skip is the one method of
    // SzeneEins offered by name.
    types.add<SzeneEins>()
        .field("Day2", &SzeneEins::Day2)
        .field("DaysInARow", &SzeneEins::DaysInARow)
        .op("Skip", &SzeneEins::Skip);
    // Day2 is registered for SzeneEins, Time and Notifications alike; each entry belongs to the
    // type whose add began its chain.
    types.add<Time>()
        .field("Days", &Time::Days)
        .field("Month", &Time::Month)
        .field("Day2", &Time::Day2)
        .field("Month2", &Time::Month2)
        .field("Geschenk", &Time::Geschenk)
        .field("Anim", &Time::Anim)
        .field("Coin", &Time::Coin)
        .field("PlusCoins", &Time::PlusCoins)
        .field("CoinText", &Time::CoinText)
        .field("CoinsScript", &Time::CoinsScript)
        .field("Open", &Time::Open)
        .field("StartA", &Time::StartA)
        .op("GeschenkOpen", &Time::GeschenkOpen);
    // GeschenkQuest registers two fields and no op, so it offers data only.
    types.add<GeschenkQuest>().field("Geschenk", &GeschenkQuest::Geschenk).field("Placed", &GeschenkQuest::Placed);
    types.add<Notifications>()
        .field("Day2", &Notifications::Day2)
        .field("Month2", &Notifications::Month2)
        .op("CreateNotificationChannel", &Notifications::CreateNotificationChannel)
        .op("SendNotification", &Notifications::SendNotification);
}

void register_rewarded_video(TypeRegistry& types) {
    types.add<Ads>()
        .field("gameId", &Ads::gameId)
        .field("myPlacementId", &Ads::myPlacementId)
        .field("testMode", &Ads::testMode)
        .field("Wiederholungen", &Ads::Wiederholungen)
        .field("Coin", &Ads::Coin)
        .field("vol", &Ads::vol)
        .field("Level", &Ads::Level)
        .field("Anim", &Ads::Anim)
        .field("CoinText", &Ads::CoinText)
        .field("Audio", &Ads::Audio)
        .field("CoinsScript", &Ads::CoinsScript)
        .op("ShowRewardedVideo", &Ads::ShowRewardedVideo);
}

}  // namespace

// A new component of this group needs an add chain in one of these helpers. A new helper must also
// be called here, as the anonymous namespace hides it from other files.
void register_quests_types(TypeRegistry& types) {
    register_quest_board(types);
    register_day_rewards(types);
    register_rewarded_video(types);
}

}  // namespace korvalin
