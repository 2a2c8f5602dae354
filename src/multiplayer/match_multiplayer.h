#pragma once
// The end of a match by absence: once both players were in the match, the
// one who leaves, loses the connection or stays silent past the timeout
// loses, and the other is told he won. Each device says it is there with a
// small message every second.
#include <string>

#include "multiplayer/room_access.h"
#include "platform/media/controls.h"

namespace korvalin {

class MatchMultiplayer : public RoomListeningComponent {
public:
    static constexpr std::string_view kTypeName = "MatchMultiplayer";
    static constexpr double kBeatPeriod = 1;     // seconds of real time between two "still here"
    static constexpr double kSilenceLimit = 10;  // seconds of real time without a word from the opponent
    static constexpr std::uint8_t kBeatCode = 1;

    ObjectRef ResultPanel;  // shown at the match's end
    Ref<Text> ResultTitle;  // "You win!" or "You lose"
    Ref<Text> ResultText;   // why

    void Awake() override;
    void Update() override;

    void on_player_left(const net::Player& player) override;
    void on_connection_lost(net::DisconnectReason reason) override;
    void on_match_message(const net::MatchMessage& message) override;

    bool over() const { return over_; }
    bool won() const { return won_; }

private:
    void end(bool won, const std::string& why);

    bool both_present_ = false;
    bool over_ = false;
    bool won_ = false;
    double last_heard_ = 0;
    double last_beat_ = -1;
};

}  // namespace korvalin
