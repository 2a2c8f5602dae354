// The quest board in the main menu: every line's stages in order with their
// texts, targets and rewards, the completion rules, the Christmas grant, the
// link stages, and stages stored out of range.
#include <string>
#include <utility>
#include <vector>

#include "platform/media/animator.h"
#include "quests/menu_fixture.h"
#include "quests/quest.h"

namespace korvalin::test {
namespace {

using Keys = std::vector<std::pair<std::string, int>>;

std::string line_path(int line, const std::string& part) {
    return "Canvas/QuestBoard/Line" + std::to_string(line) + "/" + part;
}

// Tests seed the store, load the menu and then look only at what the scene shows and what the
// store holds afterwards. The helpers take a line number, so one check serves every quest line.
class QuestBoardTest : public MenuFixture {
protected:
    // The keys are written before the menu loads, so the board starts from them. Keys that are not
    // listed keep what they held, which is why the loops over cases erase the store first. The
    // fixed date, 10 June 2025, keeps everything that depends on the day the same on each run.
    void open_menu_with(const Keys& keys) {
        for (const auto& [k, v] : keys) store().WriteInt(k, v);
        set_today(2025, 6, 10);
        load_menu();
    }
    std::string stage_text(int line) { return text(line_path(line, "StageText")); }
    std::string progress(int line) { return text(line_path(line, "Progress")); }
    bool ready(int line) { return shown(line_path(line, "Ready")); }
    // A store without a coin key counts as 0, so collect() also works on the first reward of an
    // empty store.
    int coins() { return key(keys::Coin).value_or(0); }

    // Collects the current stage of a line through its marker and checks what it paid.
    void collect(int line, int reward) {
        // Taken before the press, so that the check is on the difference and holds for whatever
        // balance the test began with.
        const int before = coins();
        press(line_path(line, "Ready"));
        EXPECT_EQ(coins(), before + reward);
        EXPECT_EQ(text("Canvas/QuestBoard/RewardPopUp/Amount"), std::to_string(reward) + "$");
        // The wallet label must follow in the same step; no frame is run between the press and
        // this check.
        EXPECT_EQ(text("Canvas/Wallet/CoinText"), std::to_string(coins()));
    }
    // A finished line shows dashes in place of its text and progress and offers no marker, so
    // there is nothing left to press.
    void expect_finished(int line) {
        EXPECT_EQ(stage_text(line), "----------------------------");
        EXPECT_EQ(progress(line), "-----");
        EXPECT_FALSE(ready(line));
    }
};

// One quest line walked from its first stage to its end. The seeded keys meet the hardest stage
// from the start, so each collect leads straight to another complete stage: Level 50 satisfies
// "Master 5 levels" as well as "Master 50 levels".
struct Walk {
    const char* name;
    int line;
    std::string key;
    Keys all_complete;                                // store keys that make every stage of the line complete
    std::vector<std::pair<std::string, int>> stages;  // text and reward, in order
};

TEST_F(QuestBoardTest, EveryLineWalksItsStagesInOrderPayingEachReward) {
    // A table: one row per line, laid out by hand.
    // clang-format off
    const std::vector<Walk> walks = {
        {"levels", 0, "Quest1", {{"Level", 50}},
         {{"Master 5 levels", 25}, {"Master 10 levels", 50}, {"Master 15 levels", 75}, {"Master 20 levels", 100},
          {"Master 25 levels", 125}, {"Master 30 levels", 150}, {"Master 35 levels", 175}, {"Master 40 levels", 200},
          {"Master 45 levels", 225}, {"Master 50 levels", 250}}},
        {"materials", 1, "Quest2", {{"Upgrade0", 7}, {"Upgrade1", 7}},
         {{"Upgrade a tower to stone", 25}, {"Upgrade a tower to copper", 45}, {"Upgrade a tower to metal", 60},
          {"Upgrade a tower to gold", 75}, {"Upgrade a tower to platin", 90}, {"Upgrade a tower to emerald", 115},
          {"Upgrade a tower to diamond", 125}, {"Upgrade two towers to Gold", 150}, {"Upgrade two towers to platin", 175},
          {"Upgrade two towers to emerald", 200}}},
        {"floors and characters", 2, "Quest3",
         {{"Etagen", 4}, {"B2C", 2}, {"B4C", 2}, {"B5C", 1}, {"B6C", 2}, {"B8C", 2}, {"B9C", 2}},
         {{"Buy 2 Towers", 25}, {"Buy 3 Towers", 45}, {"Buy 4 Towers", 60}, {"Buy 5 Towers", 75}, {"Unlock the Goblin", 90},
          {"Unlock the Gold knight", 115}, {"Unlock the Crow", 125}, {"Unlock the Ice-troll", 150},
          {"Unlock the Dark demon", 175}, {"Unlock the Wizard", 200}}},
        {"stars", 3, "Quest4", {{"Star", 135}},
         {{"Reach 9 stars", 25}, {"Reach 15 stars", 45}, {"Reach 30 stars", 60}, {"Reach 45 stars", 75}, {"Reach 60 stars", 90},
          {"Reach 75 stars", 115}, {"Reach 90 stars", 125}, {"Reach 105 stars", 150}, {"Reach 120 stars", 175},
          {"Reach 135 stars", 200}}},
        {"christmas", 5, "QuestWE", {{"Geschenke", 25}},
         {{"Collect 5 gifts", 50}, {"Collect 10 gifts", 250}, {"Collect 15 gifts", 500}, {"Collect 25 gifts", 1000}}},
    };
    // clang-format on
    for (const auto& w : walks) {
        SCOPED_TRACE(w.name);
        // Without this the coins and stages of the row before would carry over into the next one.
        store().EraseFile(SaveStore::kDefaultFile);
        // Written after the erase, which would otherwise take it away again.
        store().WriteBool(keys::New, true);
        open_menu_with(w.all_complete);
        for (std::size_t i = 0; i < w.stages.size(); ++i) {
            SCOPED_TRACE(w.stages[i].first);
            EXPECT_EQ(stage_text(w.line), w.stages[i].first);
            EXPECT_TRUE(ready(w.line));
            collect(w.line, w.stages[i].second);
            // The store counts stages from 1 and the loop from 0. Stage i + 1 was just collected,
            // so the key holds i + 2: 2 after the first reward, 11 after the tenth.
            EXPECT_EQ(key(w.key), static_cast<int>(i) + 2);
        }
        expect_finished(w.line);
    }
}

// Starts at stage 9 of the materials and stage 7 of the stars, both complete with the seeded keys,
// so that each press moves on to a text of another length. The font size has to be set again on
// every stage change and not just when the menu loads.
TEST_F(QuestBoardTest, LabelSizesFollowTheLongerTexts) {
    open_menu_with({{"Quest2", 9}, {"Upgrade0", 5}, {"Upgrade1", 5}, {"Star", 200}, {"Quest4", 7}});
    EXPECT_EQ(component<Text>(line_path(1, "StageText")).fontSize, 21);
    press(line_path(1, "Ready"));
    EXPECT_EQ(component<Text>(line_path(1, "StageText")).fontSize, 20);
    press(line_path(3, "Ready"));  // to stage 8
    // The progress now reads 200/105, three digits on both sides, and needs the smaller size.
    EXPECT_EQ(component<Text>(line_path(3, "Progress")).fontSize, 18);
    // Stages 8, 9 and 10 are collected here, which leaves the line finished; its short dashes go
    // back to the larger size.
    for (int i = 0; i < 3; ++i) press(line_path(3, "Ready"));
    EXPECT_EQ(component<Text>(line_path(3, "Progress")).fontSize, 22);
}

// What a line must show for a given store. The complete flag is checked twice, against the line's
// marker and against the exclamation mark on the menu button, so a row that expects false must not
// seed keys that complete a stage of some other line.
struct Shown {
    const char* name;
    Keys keys;
    int line;
    std::string text, progress;
    bool complete;
};

// The rows pin how each count is made. Etagen 2 shows as three floors, yet a missing key shows 0.
// The tower scan ends at the first floor without a key, so Upgrade1 alone counts for nothing,
// while Upgrade0 stored as 0 lets it go on to floor 1. For characters, 1 and 2 both count as owned
// and 0 does not.
TEST_F(QuestBoardTest, EachStageShowsItsProgressAndIsCompleteByItsOwnRule) {
    // A table: one row per line, laid out by hand.
    // clang-format off
    const std::vector<Shown> cases = {
        {"empty store, levels", {}, 0, "Master 5 levels", "0/5", false},
        {"empty store, stars", {}, 3, "Reach 9 stars", "0/9", false},
        {"empty store, floors", {}, 2, "Buy 2 Towers", "0/2", false},
        {"empty store, gifts", {}, 5, "Collect 5 gifts", "0/5", false},
        {"empty store, links", {}, 4, "Rate us", "0/1", false},
        {"12 levels at stage 2", {{"Level", 12}, {"Quest1", 2}}, 0, "Master 10 levels", "12/10", true},
        {"floor 0 never upgraded stops the scan", {{"Upgrade1", 2}}, 1, "Upgrade a tower to stone", "0/1", false},
        {"a higher floor reached counts", {{"Upgrade0", 0}, {"Upgrade1", 2}, {"Quest2", 2}}, 1, "Upgrade a tower to copper", "1/1", true},
        {"floors 0 and 2 at gold", {{"Upgrade0", 4}, {"Upgrade1", 1}, {"Upgrade2", 4}, {"Quest2", 8}}, 1,
         "Upgrade two towers to Gold", "2/2", true},
        {"floors 1 and 2 at gold, floor 0 at stone", {{"Upgrade0", 1}, {"Upgrade1", 4}, {"Upgrade2", 4}, {"Quest2", 8}}, 1,
         "Upgrade two towers to Gold", "1/2", false},
        {"three floors bought", {{"Etagen", 2}, {"Quest3", 3}}, 2, "Buy 4 Towers", "3/4", false},
        {"the goblin not owned", {{"B2C", 0}, {"Quest3", 5}}, 2, "Unlock the Goblin", "0/1", false},
        {"the goblin owned and selected", {{"B2C", 1}, {"Quest3", 5}}, 2, "Unlock the Goblin", "1/1", true},
        {"a streak of 3 at stage 6", {{"DaysInARow", 3}, {"Quest5", 6}}, 4, "Come 2 days in a row", "3/2", true},
        {"no streak yet at stage 7", {{"Quest5", 7}}, 4, "Come 3 days in a row", "0/3", false},
        {"the lightning bought", {{"ItemBought6", 2}, {"Quest5", 10}}, 4, "Unlock the lightning", "1/1", true},
        {"the tornado not bought", {{"ItemBought5", 0}, {"Quest5", 9}}, 4, "Unlock the Tornado", "0/1", false},
        {"14 of 15 gifts", {{"Geschenke", 14}, {"QuestWE", 3}}, 5, "Collect 15 gifts", "14/15", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().EraseFile(SaveStore::kDefaultFile);
        store().WriteBool(keys::New, true);
        open_menu_with(c.keys);
        EXPECT_EQ(stage_text(c.line), c.text);
        EXPECT_EQ(progress(c.line), c.progress);
        EXPECT_EQ(ready(c.line), c.complete);
        // The button's mark sums up all lines, and in these rows the tested line is the only one
        // that can light it.
        EXPECT_EQ(shown("Canvas/QuestButton/Ausrufezeichen"), c.complete);
    }
}

TEST_F(QuestBoardTest, TheLinkStagesNeedTheirOwnPressAndTheStreakStageErasesTheStreak) {
    // A streak of 4 would already satisfy "Come 2 days in a row". It is seeded to show that
    // entering that stage erases it.
    open_menu_with({{"DaysInARow", 4}});
    const std::vector<std::string> pages = {"google_play", "twitter", "instagram", "website", "itch"};
    const std::vector<std::pair<std::string, int>> stages = {{"Rate us", 25},
                                                             {"Follow us on Twitter", 45},
                                                             {"Follow us in Instagram", 60},
                                                             {"Visit our Website", 75},
                                                             {"Visit our Itch.io page", 90}};
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(stages[static_cast<std::size_t>(s)].first);
        EXPECT_EQ(stage_text(4), stages[static_cast<std::size_t>(s)].first);
        EXPECT_EQ(progress(4), "0/1");
        EXPECT_FALSE(ready(4));
        // Only the button of the current stage is visible: at s = 2 that is Link3, and the other
        // four stay hidden.
        for (int b = 1; b <= 5; ++b) EXPECT_EQ(shown(line_path(4, "Link" + std::to_string(b))), b == s + 1);
        press(line_path(4, "Link" + std::to_string(s + 1)));
        EXPECT_EQ(progress(4), "1/1");
        EXPECT_TRUE(ready(4));
        collect(4, stages[static_cast<std::size_t>(s)].second);
    }
    // The page addresses come from the settings file, one per stage in order.
    const auto links = engine().assets().data("settings/links.json");
    std::vector<std::string> expected;
    for (const auto& p : pages) expected.push_back(links.at(p).get<std::string>());
    // Comparing the whole list also proves that collecting a reward opens no page and that no page
    // is opened twice.
    EXPECT_EQ(engine().services().app.opened_urls(), expected);
    EXPECT_TRUE(store().ReadBool(keys::SocialMediaQuest));

    // Entering the streak stage starts the streak again from today.
    EXPECT_EQ(key(keys::DaysInARow), std::nullopt);
    EXPECT_EQ(stage_text(4), "Come 2 days in a row");
    EXPECT_EQ(progress(4), "0/2");
    EXPECT_FALSE(ready(4));
    for (int b = 1; b <= 5; ++b) EXPECT_FALSE(shown(line_path(4, "Link" + std::to_string(b))));

    // Later days: the streak and the items complete the rest.
    store().WriteInt(keys::DaysInARow, 5);
    // The streak was written straight to the store, so the menu is loaded again for the board to
    // take it up.
    load_menu();
    collect(4, 115);
    // Moving from stage 6 to stage 7 keeps the streak; it is erased only on entering stage 6. The
    // same 5 days therefore complete stages 6, 7 and 8.
    EXPECT_EQ(progress(4), "5/3");
    collect(4, 125);
    collect(4, 150);
    EXPECT_EQ(stage_text(4), "Unlock the Tornado");
    EXPECT_FALSE(ready(4));
    // One item is stored as 2 and the other as 1, and both count as bought.
    store().WriteInt(keys::ItemBought(5), 2);
    store().WriteInt(keys::ItemBought(6), 1);
    load_menu();
    collect(4, 175);
    collect(4, 200);
    expect_finished(4);
    EXPECT_EQ(key("Quest5"), 11);
}

// Three components change the same balance in turn. Each must add to the stored value and not to a
// copy it read when the menu loaded.
TEST_F(QuestBoardTest, ACollectAddsToTheBalanceAnotherComponentChanged) {
    store().WriteInt(keys::Day, 9);  // the gift was last opened yesterday
    store().WriteInt(keys::Month, 6);
    open_menu_with({{"Level", 5}, {"Coin", 300}});
    // Queued after the menu has loaded, because loading draws random numbers as well and would use
    // this one up.
    engine().random().queue(60);
    press("Canvas/DailyGift/Gift");
    EXPECT_EQ(key(keys::Coin), 360);
    // 360 + 25 gives 385; a board that still held the 300 from loading would end at 325.
    collect(0, 25);
    EXPECT_EQ(key(keys::Coin), 385);
    // So does the wallet's own bonus button, pressed in between.
    component<Coins>("Canvas/Wallet").PlusCoins();
    EXPECT_EQ(key(keys::Coin), 1'000'385);
}

// Store keys before and after the final Christmas reward, and whether the line then shows its
// unlocked picture or its locked one.
struct Grant {
    const char* name;
    Keys before;
    Keys after;
    bool elf_shown;
};

// In the first row the new character becomes the selected one: B3C falls from 1 to 2, B7WE becomes
// 1 and Character 11. In the second it was already bought, so B7WE stays 2 and only Character
// changes among the listed keys.
TEST_F(QuestBoardTest, TheLastChristmasStageGrantsTheChristmasCharacter) {
    const std::vector<Grant> cases = {
        {"character 3 selected, 1 owned",
         {{"B1C", 2}, {"B3C", 1}, {"Character", 3}},
         {{"B1C", 2}, {"B3C", 2}, {"B7WE", 1}, {"Character", 11}},
         true},
        {"already bought in the shop",
         {{"B1C", 1}, {"B7WE", 2}, {"Character", 1}},
         {{"B1C", 1}, {"B7WE", 2}, {"Character", 11}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().EraseFile(SaveStore::kDefaultFile);
        store().WriteBool(keys::New, true);
        Keys keys_before = c.before;
        // Stage 4 with 25 gifts is the last stage, already complete, so a single collect triggers
        // the grant.
        keys_before.push_back({"QuestWE", 4});
        keys_before.push_back({"Geschenke", 25});
        keys_before.push_back({"Coin", 10});
        open_menu_with(keys_before);
        EXPECT_TRUE(shown("Canvas/QuestButton/Ausrufezeichen"));
        collect(5, 1000);
        for (const auto& [k, v] : c.after) EXPECT_EQ(key(k), v) << k;
        EXPECT_EQ(shown(line_path(5, "ElfUnlocked")), c.elf_shown);
        EXPECT_EQ(shown(line_path(5, "Locked")), !c.elf_shown);
        // The mark goes out with the collect itself, without the board being closed, since no
        // other line is complete.
        EXPECT_FALSE(shown("Canvas/QuestButton/Ausrufezeichen"));
        expect_finished(5);
        // The animators take up their new state in a frame, not in the press.
        frames(1);
        EXPECT_EQ(component<Animator>("Canvas/QuestBoard/CharacterPopUp").state, "Shown");
        // The amount text was filled in, as collect() checked, but this popup stays hidden so that
        // the character popup is seen alone.
        EXPECT_EQ(component<Animator>("Canvas/QuestBoard/RewardPopUp").state, "Hidden");
    }
}

// A stage above the range reads as finished and one below it as stage 1. QuestWE 5 is the regular
// value of a finished four-stage line, so only 99 and -3 are warned about.
TEST_F(QuestBoardTest, StagesStoredOutOfRangeAreKeptInRangeWithOneWarningEach) {
    open_menu_with({{"Quest1", 99}, {"Quest2", -3}, {"QuestWE", 5}, {"Level", 60}, {"Coin", 10}});
    expect_finished(0);
    EXPECT_EQ(stage_text(1), "Upgrade a tower to stone");
    expect_finished(5);
    EXPECT_EQ(count_log("quest stage"), 2);
    // A stray collect of a finished line pays nothing and moves nothing.
    component<Quest>("Canvas/QuestBoard").Collect1();
    component<Quest>("Canvas/QuestBoard").CollectWeihnachtsEdition();
    EXPECT_EQ(key(keys::Coin), 10);
    // The correction is not written back: the store keeps the 99 it had.
    EXPECT_EQ(key("Quest1"), 99);
    EXPECT_EQ(key("QuestWE"), 5);
}

// Opening the board leaves the mark on and closing it takes the mark off, even though the reward
// for level 5 was never collected.
TEST_F(QuestBoardTest, TheBoardOpensAndClosingItHidesTheExclamationMark) {
    open_menu_with({{"Level", 5}});
    auto& board = component<Animator>("Canvas/QuestBoard");
    EXPECT_TRUE(shown("Canvas/QuestButton/Ausrufezeichen"));
    press("Canvas/QuestButton");
    // "1" is the name of the animator parameter that holds the board open.
    EXPECT_TRUE(board.GetBool("1"));
    EXPECT_TRUE(shown("Canvas/QuestButton/Ausrufezeichen"));
    press("Canvas/QuestBoard/Close");
    EXPECT_FALSE(board.GetBool("1"));
    EXPECT_FALSE(shown("Canvas/QuestButton/Ausrufezeichen"));
    press("Canvas/QuestButton");
    EXPECT_TRUE(board.GetBool("1"));
}

}  // namespace
}  // namespace korvalin::test
