#pragma once
// The daily reminder: once per new day (by day of month and month) a local
// notification is scheduled for 24 hours later.
#include <array>
#include <string_view>

#include "platform/core/component.h"

namespace korvalin {

class Notifications : public Component {
public:
    static constexpr std::string_view kTypeName = "Notifications";

    static constexpr std::string_view kChannelId = "channel_id";
    static constexpr std::string_view kChannelName = "Default Channel";
    static constexpr std::string_view kChannelDescription = "Generic notifications";
    static constexpr int kDefaultImportance = 3;
    static constexpr std::string_view kTitle = "Korvalin";
    static constexpr std::string_view kSmallIcon = "icon_small";
    static constexpr std::string_view kLargeIcon = "icon_big";
    static constexpr int kFireAfterSeconds = 24 * 60 * 60;
    static constexpr std::array<std::string_view, 4> kTexts{"Pick up your daily reward",
                                                            "Your enemies are waiting for you",
                                                            "You have to defend your dignity",
                                                            "Your tower is ready for the battle"};

    int Day2 = 0, Month2 = 0;  // the day the last reminder was scheduled

    void Start() override;
    void CreateNotificationChannel();
    void SendNotification();
};

}  // namespace korvalin
