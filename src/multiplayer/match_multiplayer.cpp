/*
 * Decides when and how the match ends on this device. Once both players have been in the room,
 * Update sends a regular beat and watches how long the opponent has been silent. The fall of the
 * own top piece, a valid result message, the opponent leaving, his silence or a lost connection
 * all lead to end(), where the first outcome stands and later ones are ignored. Where a result is
 * to be sent, that happens before end().
 */
#include "multiplayer/match_multiplayer.h"

#include <fmt/format.h>

#include "multiplayer/match_payload.h"
#include "multiplayer/panels.h"
#include "multiplayer/tower_sync.h"
#include "platform/core/game_time.h"

namespace korvalin {

namespace {
constexpr int kMatchPlayers = 2;
}

void MatchMultiplayer::Awake() { listen(); }

void MatchMultiplayer::Update() {
    net::RoomClient* client = existing_room_client(*this);
    if (over_ || !client || !client->in_room()) return;
    const double now = time().real;
    // Latched: a later drop in the player count does not reset it. The silence clock starts here,
    // so time spent waiting alone for an opponent does not count against him.
    if (!both_present_ && client->player_count() == kMatchPlayers) {
        both_present_ = true;
        last_heard_ = now;
    }
    if (!both_present_) return;
    // A negative last_beat_ means none was sent yet, so the first beat goes out at once.
    if (last_beat_ < 0 || now - last_beat_ >= kBeatPeriod) {
        last_beat_ = now;
        client->send_message(kBeatCode, {}, net::Delivery::Unreliable);
    }
    if (now - last_heard_ > kSilenceLimit) {
        // Sent before leave_room, since send_result does nothing outside a room.
        if (!over_) send_result(client->local_actor());
        end(Outcome::Won, "Your opponent stopped answering.");
        client->leave_room();
    }
}

void MatchMultiplayer::on_match_message(const net::MatchMessage& message) {
    // Any message counts as a sign of life, whatever its code and even if it is dropped below.
    last_heard_ = time().real;
    if (message.code != kResultCode) return;
    // A device decides only its own tower's fall: a result counts when it
    // is about the sender's tower and names this player the winner.
    const TowerSync* sync = object().get<TowerSync>();
    const net::RoomClient* client = existing_room_client(*this);
    const auto& p = message.payload;
    // A payload that is not exactly two bytes gives winner 0, which cannot pass for a player, as
    // send_result also treats 0 as nobody.
    const int winner = p.size() == 2 ? match_payload::u16_at(p, 0) : 0;
    if (!sync || !client || sync->opponent_tower() == 0 || message.object != sync->opponent_tower() ||
        winner != client->local_actor()) {
        ++dropped_;
        log().warning(fmt::format("match message dropped: a result that is not the sender's own loss ({} dropped)",
                                  dropped_));
        return;
    }
    end(Outcome::Won, "The top piece of your opponent's tower fell.");
}

void MatchMultiplayer::own_top_piece_fell() {
    // Before an opponent has been present there is no match to lose.
    if (over_ || !both_present_) return;
    int opponent = 0;
    if (const net::RoomClient* client = existing_room_client(*this))
        for (const net::Player& player : client->players())
            if (player.actor != client->local_actor()) opponent = player.actor;
    // With no other player in the list, opponent stays 0 and send_result sends nothing; the loss
    // is still shown here.
    send_result(opponent);
    end(Outcome::Lost, "The top piece of your tower fell.");
}

void MatchMultiplayer::send_result(int winner) {
    net::RoomClient* client = existing_room_client(*this);
    const TowerSync* sync = object().get<TowerSync>();
    if (!client || !client->in_room() || !sync || sync->own_tower() == 0 || winner <= 0) return;
    std::vector<std::uint8_t> payload;
    match_payload::put_u16(payload, static_cast<std::uint16_t>(winner));
    client->send_message(kResultCode, payload, net::Delivery::Reliable, sync->own_tower());
}

void MatchMultiplayer::on_player_left(const net::Player& /*player*/) {
    // A player leaving after the end changes nothing, and no second result is sent.
    if (!both_present_ || over_) return;
    if (const net::RoomClient* client = existing_room_client(*this)) send_result(client->local_actor());
    end(Outcome::Won, "Your opponent left the match.");
}

// Unlike the other endings this one does not need both players to have been present, and it sends
// nothing.
void MatchMultiplayer::on_connection_lost(net::DisconnectReason /*reason*/) {
    end(Outcome::NoWinner, "The connection to the server was lost.");
}

void MatchMultiplayer::end(Outcome outcome, const std::string& why) {
    // Keeps the first outcome: a connection lost after a win leaves the win on the panel.
    if (over_) return;
    over_ = true;
    won_ = outcome == Outcome::Won;
    no_winner_ = outcome == Outcome::NoWinner;
    lost_ = outcome == Outcome::Lost;
    why_ = why;
    // Indexed by the outcome's value, so the titles must stay in the order of Outcome's values.
    static constexpr const char* kTitles[] = {"You win!", "You lose", "Match over"};
    if (ResultTitle) ResultTitle->text = kTitles[static_cast<int>(outcome)];
    if (ResultText) ResultText->text = why;
    set_shown(ResultPanel, true);
    log().debug((won_ ? "match won: " : "match lost: ") + why);
}

}  // namespace korvalin
