#pragma once
// The end of a match. Each device decides for its own tower: when its top
// piece lands on the sensor at its foot, the player has lost, and his device
// tells the other, whose player has won; both show the same winner. Once
// both players were in the match, the one who leaves, loses the connection
// or stays silent past the timeout loses, and the other is told he won. The
// device whose player lost by his top piece, or won by absence, sends the
// result the service records. Each device says it is there with a small
// message every second.
#include <string>

#include "multiplayer/room_access.h"
#include "platform/media/controls.h"
#include "platform/net/wire/messages.h"

namespace korvalin {

class MatchMultiplayer : public RoomListeningComponent {
public:
    static constexpr std::string_view kTypeName = "MatchMultiplayer";
    static constexpr double kBeatPeriod = 1;  // seconds of real time between two "still here"
    // Seconds of real time without a word from the opponent; the service checks a claim against it.
    static constexpr double kSilenceLimit = net::wire::kMatchSilenceLimitSeconds;
    static constexpr std::uint8_t kBeatCode = 1;
    static constexpr std::uint8_t kResultCode = net::wire::kMatchResultCode;  // `u16` winner actor

    ObjectRef ResultPanel;  // shown at the match's end
    Ref<Text> ResultTitle;  // "You win!" or "You lose"
    Ref<Text> ResultText;   // why

    void Awake() override;
    void Update() override;

    void on_player_left(const net::Player& player) override;
    void on_connection_lost(net::DisconnectReason reason) override;
    void on_match_message(const net::MatchMessage& message) override;

    // The own top piece landed on the own sensor.
    void own_top_piece_fell();

    bool over() const { return over_; }
    bool won() const { return won_; }
    // Over with no winner: the connection to the service was lost.
    bool without_winner() const { return over_ && no_winner_; }
    bool lost() const { return lost_; }  // false when won, and when over with no winner
    const std::string& why() const { return why_; }
    int dropped() const { return dropped_; }

private:
    enum class Outcome { Won, Lost, NoWinner };
    void end(Outcome outcome, const std::string& why);
    void send_result(int winner);

    int dropped_ = 0;

    bool both_present_ = false;
    bool over_ = false;
    bool won_ = false;
    bool no_winner_ = false;
    bool lost_ = false;
    std::string why_;
    double last_heard_ = 0;
    double last_beat_ = -1;
};

}  // namespace korvalin
