#include "multiplayer/match_multiplayer.h"

#include "multiplayer/panels.h"
#include "platform/core/game_time.h"

namespace korvalin {

namespace {
constexpr int kMatchPlayers = 2;
}

void MatchMultiplayer::Awake() { listen(); }

void MatchMultiplayer::Update() {
    net::RoomClient* client = engine().services().existing_room_client();
    if (over_ || !client || !client->in_room()) return;
    const double now = time().real;
    if (!both_present_ && client->player_count() == kMatchPlayers) {
        both_present_ = true;
        last_heard_ = now;
    }
    if (!both_present_) return;
    if (last_beat_ < 0 || now - last_beat_ >= kBeatPeriod) {
        last_beat_ = now;
        client->send_message(kBeatCode, {}, net::Delivery::Unreliable);
    }
    if (now - last_heard_ > kSilenceLimit) {
        end(true, "Your opponent stopped answering.");
        client->leave_room();
    }
}

void MatchMultiplayer::on_match_message(const net::MatchMessage& /*message*/) { last_heard_ = time().real; }

void MatchMultiplayer::on_player_left(const net::Player& /*player*/) {
    if (both_present_) end(true, "Your opponent left the match.");
}

void MatchMultiplayer::on_connection_lost(net::DisconnectReason /*reason*/) {
    end(false, "The connection to the server was lost.");
}

void MatchMultiplayer::end(bool won, const std::string& why) {
    if (over_) return;
    over_ = true;
    won_ = won;
    if (ResultTitle) ResultTitle->text = won ? "You win!" : "Match over";
    if (ResultText) ResultText->text = why;
    set_shown(ResultPanel, true);
    log().debug(won ? "match won: " + why : "match lost: " + why);
}

}  // namespace korvalin
