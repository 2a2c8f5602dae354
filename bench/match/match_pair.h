#pragma once
// One whole two-player match played by a pair of bots on the game's client
// layer, with the messages the game sends, phase by phase:
//   lobby   both connect with the game version and join the lobby;
//   join    the host creates a room, the guest joins it once the room list
//           shows it, both publish their towers (the "Tower" object and the
//           "I am in the match" / description exchange);
//   fight   both fire shots (message 5) at a set rate and say "still here"
//           (message 1) once a second; the guest's floors fall one by one
//           (message 2) as the host's shots come in;
//   result  the guest's top piece has fallen: it sends the result (message 6)
//           naming the host the winner, the host hears it, both leave.
// The pair is a small state machine the fleet advances by polling.
#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/net/enet_room_client.h"

namespace korvalin::bench {

using Clock = std::chrono::steady_clock;

enum class Phase { Lobby, Join, Fight, Result, Done };
constexpr int kPhases = 4;  // Lobby to Result
const char* phase_name(Phase phase);

// How a match is played.
struct MatchPlan {
    int shots = 20;               // shots the host fires to bring the guest's tower down
    double shot_rate = 10;        // shots a second from each bot
    int floors = 2;               // the guest's floors beyond the ground floor (0-4)
    double give_up_seconds = 30;  // a match not done by then counts as failed
};

// What the fleet measures, in milliseconds.
struct PhaseSamples {
    std::vector<double> round_trip_ms;  // a request to the service until its answer arrives
    std::vector<double> one_way_ms;     // a bot's match message (or its tower) until the other bot has it
    std::vector<double> duration_ms;    // the phase's length per match
    int completed = 0;
};

struct FleetSamples {
    std::array<PhaseSamples, kPhases> phases;
    int bad_messages = 0;  // a match message that did not decode or came out of order
    int refusals = 0;
    std::string first_problem;
    void problem(const std::string& what);
};

// One bot: the client layer and what it has heard.
class Bot : public net::RoomListener {
public:
    Bot(std::uint16_t port, FleetSamples& samples);
    ~Bot() override;
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    net::EnetRoomClient client;
    Bot* opponent = nullptr;

    bool in_lobby = false, in_room = false, left_room = false, lost = false;
    net::ObjectId own_tower = 0, opponent_tower = 0;
    int shots_received = 0;
    int floors_lost_heard = 0;
    int winner_heard = 0;  // the actor a received result names

    // Sends a reliable match message about the own tower and notes when, for the receiver.
    void send_reliable(std::uint8_t code, const std::vector<std::uint8_t>& payload, std::uint32_t sequence,
                       int target = 0);

    std::vector<std::uint8_t> tower;  // the own tower's description
    Clock::time_point lobby_asked{}, room_asked{}, tower_sent{};
    std::uint32_t shots_sent = 0, floors_lost_sent = 0;

    void on_connected_to_master() override;
    void on_joined_lobby() override;
    void on_joined_room() override;
    void on_left_room() override;
    void on_refused(const net::Refusal& refusal) override;
    void on_connection_lost(net::DisconnectReason reason) override;
    void on_object_instantiated(const net::NetworkObject& object) override;
    void on_match_message(const net::MatchMessage& message) override;

private:
    void bad(const char* why);

    FleetSamples& samples_;
    std::map<std::uint64_t, Clock::time_point> sent_;  // reliable messages on their way, by code and sequence
    std::uint32_t last_shot_ = 0, last_loss_ = 0;
};

class MatchPair {
public:
    MatchPair(std::uint16_t port, const std::string& room, const MatchPlan& plan, FleetSamples& samples);
    // Polls both bots and takes the next step; true once the match is over.
    bool advance(Clock::time_point now);
    bool failed() const { return failed_; }
    Phase phase() const { return phase_; }

private:
    void enter(Phase next, Clock::time_point now);
    void join(Clock::time_point now);
    void fight(Clock::time_point now);
    void fire(Bot& from);
    void fail(const std::string& why);

    FleetSamples& samples_;
    MatchPlan plan_;
    Bot host_, guest_;
    std::string room_;
    Phase phase_ = Phase::Lobby;
    Clock::time_point started_, phase_started_, next_shot_, next_beat_;
    bool join_asked_ = false;
    bool leaving_ = false;
    bool failed_ = false;
};

}  // namespace korvalin::bench
