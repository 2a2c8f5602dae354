#pragma once
// The launch scene: counts on how many consecutive days the app was opened,
// then moves on to the main menu after a short splash.
#include "platform/core/component.h"

namespace korvalin {

class SzeneEins : public Component {
public:
    static constexpr std::string_view kTypeName = "SzeneEins";
    static constexpr double kSplashSeconds = 1.65;

    int Day2 = 0;        // the day of the month last counted
    int DaysInARow = 0;  // the streak

    void Start() override;
    void Skip();  // to the main menu at once

private:
    void count_streak(int day, int month);
    Routine SwitchToMenu();
};

}  // namespace korvalin
