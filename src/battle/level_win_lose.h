#pragma once
// A level's end. Each level has two sensors at the foot of the towers: the
// one under the enemy tower (Gegner) wins the level when the enemy's top
// piece lands on it, the one under the player's tower loses it. The winning
// sensor also runs the star clock and starts the battle music. A win saves
// the best stars, the star total, the highest level won and the coins; the
// game freezes 2.5 s after the end panel shows (except on the last level).
#include <vector>

#include "platform/core/component.h"
#include "platform/media/audio_source.h"
#include "platform/media/controls.h"

namespace korvalin {

class LevelWinLose : public Component {
public:
    static constexpr std::string_view kTypeName = "LevelWinLose";
    static constexpr double kEndWait = 2.5;
    static constexpr double kTwoStarDivisor = 3.33;  // the two-star span is Zeit / 3.33

    int Level = 0;                   // this level's number
    int LevelBefore = 0;             // the highest level won so far
    bool Gegner = false;             // true: the winning sensor under the enemy tower
    ObjectRef WinObj;                // the win panel
    ObjectRef LoseObj;               // the lose panel
    Ref<AudioSource> Musik2;         // the battle music, found by its tag on contact
    std::vector<ObjectRef> Sterne;   // the three stars shown during the level
    std::vector<ObjectRef> Sterne2;  // the stars of the win panel
    float Zeit = 60;                 // seconds for three stars
    int SternInt = 3;                // stars earned so far
    int StarsBefore = 0;             // this level's best stars so far
    int AllStar = 0;                 // the star total
    int Coin = 0;                    // the coin balance at scene start
    int PlusCoins = 0;               // the balance after the win
    int LevelCoins = 0;              // coins per star
    RoutineHandle co;                // the star clock
    Ref<Text> Coins;                 // shows the coins won
    bool Ja = true;                  // the star clock runs
    bool Level50 = false;            // the last level: no freeze after its end panel

    void Start() override;
    void OnTriggerEnter(GameObject& other) override;
    void NextLevel();

    // Whether this sensor has seen its level end (a win or a loss).
    bool ended() const { return ended_; }

private:
    bool ended_ = false;
    RoutineHandle end_wait_;

    Routine StarClock();
    Routine EndWait();
    void win();
    void lose();
    static void hide(const std::vector<ObjectRef>& list, std::size_t index);
};

}  // namespace korvalin
