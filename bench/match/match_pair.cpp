/*
 * Runs both players of a match in one process and measures how long each step takes. Repeated
 * calls to advance() poll the two clients, whose callbacks only record what arrived in the bots'
 * flags and counters; advance() then reads those to decide the next request, message or phase.
 * Each sender notes the time of a reliable message in its own map, and the receiver looks it up
 * there through its opponent pointer, so a one-way time needs no clock agreement. Samples and
 * errors go to the shared FleetSamples, and a lost connection or the time limit ends the match as
 * failed.
 */
#include "match_pair.h"

#include <algorithm>

#include "multiplayer/match_multiplayer.h"
#include "multiplayer/match_payload.h"
#include "multiplayer/match_weapons.h"
#include "multiplayer/tower_sync.h"

namespace korvalin::bench {

namespace {

constexpr const char* kGameVersion = "0.1";
// A floor loss of any other length is rejected before its sequence is read, so this must match the
// bytes fight() packs: 4 + 1 = 5.
constexpr std::size_t kFloorLossSize = 5;  // u32 sequence, u8 floor

double ms_since(Clock::time_point since, Clock::time_point now = Clock::now()) {
    return std::chrono::duration<double, std::milli>(now - since).count();
}

net::ClientSettings settings(std::uint16_t port) {
    net::ClientSettings s;
    s.server_port = port;
    s.host_service_when_alone = false;
    return s;
}

// The key a sent message is found under by its receiver: the code, and the sequence where it has one.
std::uint64_t sent_key(std::uint8_t code, std::uint32_t sequence) {
    // The code sits above the 32 sequence bits, so shot 3 and floor loss 3 get different keys.
    // Messages without a sequence use 0, which leaves one entry per code: sending such a code
    // again overwrites the earlier time.
    return (static_cast<std::uint64_t>(code) << 32) | sequence;
}

Phase phase_of(std::uint8_t code) {
    switch (code) {
        case TowerSync::kFloorLostCode:
        case MatchWeapons::kShotCode: return Phase::Fight;
        case MatchMultiplayer::kResultCode: return Phase::Result;
        default: return Phase::Join;  // "I am in the match" and the tower's description
    }
}

}  // namespace

const char* phase_name(Phase phase) {
    switch (phase) {
        case Phase::Lobby: return "lobby";
        case Phase::Join: return "join";
        case Phase::Fight: return "fight";
        case Phase::Result: return "result";
        case Phase::Done: return "done";
    }
    return "?";
}

void FleetSamples::problem(const std::string& what) {
    // Only the first text is kept, since later problems are often consequences of it; the counters
    // still record how many followed.
    if (first_problem.empty()) first_problem = what;
}

Bot::Bot(std::uint16_t port, FleetSamples& samples) : client(settings(port)), samples_(samples) {
    client.add_listener(*this);
}

// The body runs before the members are destroyed, so the client is still alive when the bot takes
// itself off its listeners.
Bot::~Bot() { client.remove_listener(*this); }

void Bot::send_reliable(std::uint8_t code, const std::vector<std::uint8_t>& payload, std::uint32_t sequence,
                        int target) {
    // Noted before the send, so that the receiver finds an entry however soon the message arrives.
    // The message names own_tower as its object, so the tower must be instantiated first.
    sent_[sent_key(code, sequence)] = Clock::now();
    client.send_message(code, payload, net::Delivery::Reliable, own_tower, target);
}

void Bot::on_connected_to_master() {
    lobby_asked = Clock::now();
    client.join_lobby();
}

void Bot::on_joined_lobby() {
    // A later lobby join adds no second sample, so each bot gives at most one lobby round trip.
    if (in_lobby) return;
    in_lobby = true;
    samples_.phases[static_cast<int>(Phase::Lobby)].round_trip_ms.push_back(ms_since(lobby_asked));
}

void Bot::on_joined_room() {
    in_room = true;
    samples_.phases[static_cast<int>(Phase::Join)].round_trip_ms.push_back(ms_since(room_asked));
}

void Bot::on_left_room() { left_room = true; }

void Bot::on_refused(const net::Refusal& refusal) {
    ++samples_.refusals;
    samples_.problem("refused: " + refusal.text);
}

void Bot::on_connection_lost(net::DisconnectReason /*reason*/) { lost = true; }

void Bot::on_object_instantiated(const net::NetworkObject& object) {
    // Skips the bot's own tower and other objects. If the description came first, it has already
    // set opponent_tower, and the match then gets no one-way sample for the object itself.
    if (object.template_name != TowerSync::kTowerTemplate || object.owner == client.local_actor() || opponent_tower)
        return;
    opponent_tower = object.id;
    samples_.phases[static_cast<int>(Phase::Join)].one_way_ms.push_back(ms_since(opponent->tower_sent));
}

void Bot::on_match_message(const net::MatchMessage& message) {
    if (message.delivery != net::Delivery::Reliable) return;  // "still here": nothing to check
    // Every message is about the sender's tower; its description may come before the object's report.
    if (message.object != opponent_tower && message.code != TowerSync::kTowerCode)
        return bad("a message about another object");
    std::uint32_t sequence = 0;
    const auto& p = message.payload;
    switch (message.code) {
        case TowerSync::kReadyCode:
            // The other bot is in the match: it hears this tower again, as the game answers.
            send_reliable(TowerSync::kTowerCode, tower, 0, message.sender);
            break;
        case TowerSync::kTowerCode:
            if (!TowerSync::decode(p)) return bad("a tower description that does not decode");
            if (!opponent_tower) opponent_tower = message.object;
            break;
        case MatchWeapons::kShotCode: {
            const auto shot = MatchWeapons::decode(p);
            // Sequences start at 1 and must rise, against a last_shot_ of 0 at the start. Gaps
            // pass here: after shot 4, shot 6 is accepted, but a late 5 is then bad.
            if (!shot || shot->sequence <= last_shot_) return bad("a shot that does not decode or is not newer");
            sequence = last_shot_ = shot->sequence;
            ++shots_received;
            break;
        }
        case TowerSync::kFloorLostCode:
            if (p.size() != kFloorLossSize || match_payload::u32_at(p, 0) <= last_loss_)
                return bad("a floor loss that does not decode or is not newer");
            sequence = last_loss_ = match_payload::u32_at(p, 0);
            ++floors_lost_heard;
            break;
        case MatchMultiplayer::kResultCode:
            if (p.size() != 2) return bad("a result that does not decode");
            winner_heard = match_payload::u16_at(p, 0);
            break;
        default: return bad("a message of an unknown code");
    }
    // Checks that the message was really sent and gives its departure time. Codes without a
    // sequence look under 0, the value they were sent with.
    const auto it = opponent->sent_.find(sent_key(message.code, sequence));
    if (it == opponent->sent_.end()) return bad("a message its sender never sent");
    samples_.phases[static_cast<int>(phase_of(message.code))].one_way_ms.push_back(ms_since(it->second));
    // Each entry answers for one delivery, so a second copy of a tower description or result is
    // reported as never sent.
    opponent->sent_.erase(it);
}

void Bot::bad(const char* why) {
    ++samples_.bad_messages;
    samples_.problem(why);
}

MatchPair::MatchPair(std::uint16_t port, const std::string& room, const MatchPlan& plan, FleetSamples& samples)
    : samples_(samples), plan_(plan), host_(port, samples), guest_(port, samples), room_(room) {
    // The handlers use opponent without a null check, so both pointers are set before either
    // client connects.
    host_.opponent = &guest_;
    guest_.opponent = &host_;
    started_ = phase_started_ = Clock::now();
    host_.client.connect(kGameVersion);
    guest_.client.connect(kGameVersion);
}

bool MatchPair::advance(Clock::time_point now) {
    // Once the match is over the clients are no longer polled, so the disconnects made at its end
    // cannot turn a finished match into a lost one.
    if (phase_ == Phase::Done) return true;
    host_.client.poll();
    guest_.client.poll();
    if (host_.lost || guest_.lost) {
        fail("a bot lost its connection in the " + std::string(phase_name(phase_)) + " phase");
        return true;
    }
    // The limit covers the whole match rather than one phase; with the default 30 it is 30,000 ms
    // from construction.
    if (ms_since(started_, now) > plan_.give_up_seconds * 1000) {
        fail("a match stuck in the " + std::string(phase_name(phase_)) + " phase");
        return true;
    }
    switch (phase_) {
        case Phase::Lobby:
            if (host_.in_lobby && guest_.in_lobby) {
                host_.room_asked = now;
                host_.client.create_room(room_, {});
                enter(Phase::Join, now);
            }
            break;
        case Phase::Join: join(now); break;
        case Phase::Fight: fight(now); break;
        case Phase::Result:
            // The phase waits for the host to hear its own actor number. A result naming someone
            // else leaves the match here until the time limit. leaving_ keeps later polls from
            // asking to leave again.
            if (host_.winner_heard == host_.client.local_actor() && !leaving_) {
                host_.client.leave_room();
                guest_.client.leave_room();
                leaving_ = true;
            }
            if (host_.left_room && guest_.left_room) {
                host_.client.disconnect();
                guest_.client.disconnect();
                enter(Phase::Done, now);
            }
            break;
        case Phase::Done: break;
    }
    return phase_ == Phase::Done;
}

void MatchPair::join(Clock::time_point now) {
    // The guest joins as a player does: once the room list shows the room open.
    if (host_.in_room && !join_asked_) {
        // Searched again on each call until the room is listed with a free place. After that
        // join_asked_ stays set, so a refused join is not retried and the time limit ends the
        // match.
        for (const net::RoomInfo& r : guest_.client.room_list())
            if (r.name == room_ && r.visible && r.player_count < r.max_players) {
                guest_.room_asked = now;
                guest_.client.join_room(room_);
                join_asked_ = true;
                break;
            }
    }
    // The host must have seen the guest before either tower is published. Its own_tower becomes
    // non-zero in this block, which makes the block run once.
    if (host_.in_room && guest_.in_room && host_.client.player_count() == 2 && host_.own_tower == 0) {
        // As the game: the first player sets his nickname, each device publishes its tower and says it is there.
        host_.client.set_nickname("fleet host");
        for (Bot* bot : {&host_, &guest_}) {
            // The encoded description is kept in the bot because on_match_message() sends it again
            // in answer to the other's "ready".
            bot->tower = TowerSync::encode({plan_.floors, {1, 2, 3, 4, 5}});
            bot->tower_sent = now;
            bot->own_tower = bot->client.instantiate(TowerSync::kTowerTemplate, bot->tower);
            // Returning at once matters: fail() has already set Done, and the check below must not
            // move the match on to the fight.
            if (bot->own_tower == 0) return fail("a tower could not be published");
            bot->send_reliable(TowerSync::kReadyCode, {}, 0);
        }
    }
    if (host_.opponent_tower && guest_.opponent_tower) {
        next_shot_ = next_beat_ = now;
        enter(Phase::Fight, now);
    }
}

void MatchPair::fight(Clock::time_point now) {
    if (now >= next_beat_) {
        // Sent straight through the client, without an entry in sent_, because the receiver
        // ignores unreliable messages before looking there.
        for (Bot* bot : {&host_, &guest_})
            bot->client.send_message(MatchMultiplayer::kBeatCode, {}, net::Delivery::Unreliable);
        next_beat_ += std::chrono::seconds(1);
    }
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 /
                                                                                                    plan_.shot_rate));
    const std::uint32_t needed = static_cast<std::uint32_t>(plan_.shots);
    // Catches up when polls come late. At 10 shots a second the interval is 100 ms, so a call 250
    // ms after the due time fires three shots from each bot. Both fire in step, so the host's
    // count serves for the two.
    while (now >= next_shot_ && host_.shots_sent < needed) {
        fire(host_);
        fire(guest_);
        next_shot_ += interval;
    }
    // The guest's device decides its floors: one falls after each share of the host's shots.
    const int floors = plan_.floors + 1;
    // With the default plan there are 3 floors and 20 / 3 = 6 shots for each, so they fall once 6,
    // 12 and 18 shots have arrived. The fight can therefore end before the last two are fired.
    const int per_floor = std::max(1, plan_.shots / floors);
    while (static_cast<int>(guest_.floors_lost_sent) < floors &&
           guest_.shots_received >= (static_cast<int>(guest_.floors_lost_sent) + 1) * per_floor) {
        std::vector<std::uint8_t> loss;
        // Incremented before packing, so the first loss is 1 and passes the receiver's check
        // against 0. The same number is then the key for the send.
        match_payload::put_u32(loss, ++guest_.floors_lost_sent);
        loss.push_back(1);  // the lowest floor; those above are renumbered one lower
        guest_.send_reliable(TowerSync::kFloorLostCode, loss, guest_.floors_lost_sent);
    }
    if (static_cast<int>(guest_.floors_lost_sent) == floors) {
        // The last floor is gone: the top piece lands on the sensor, the guest has lost.
        std::vector<std::uint8_t> result;
        match_payload::put_u16(result, static_cast<std::uint16_t>(host_.client.local_actor()));
        guest_.send_reliable(MatchMultiplayer::kResultCode, result, 0);
        enter(Phase::Result, now);
    }
}

void MatchPair::fire(Bot& from) {
    // Each floor of the tower takes its turn; they all aim at the opponent's lowest floor.
    const int shooter = static_cast<int>(from.shots_sent % static_cast<std::uint32_t>(plan_.floors + 1)) + 1;
    const MatchWeapons::Shot shot{++from.shots_sent, shooter, 1, shooter};
    from.send_reliable(MatchWeapons::kShotCode, MatchWeapons::encode(shot), shot.sequence);
}

void MatchPair::enter(Phase next, Clock::time_point now) {
    // Books the phase being left, so phase_ must still hold the old value here. Done has no slot
    // in the array and is only ever entered, never left.
    PhaseSamples& done = samples_.phases[static_cast<int>(phase_)];
    done.duration_ms.push_back(ms_since(phase_started_, now));
    ++done.completed;
    phase_ = next;
    phase_started_ = now;
}

void MatchPair::fail(const std::string& why) {
    failed_ = true;
    samples_.problem(why + " (room " + room_ + ")");
    host_.client.disconnect();
    guest_.client.disconnect();
    // Set directly rather than through enter(), so the interrupted phase adds neither a duration
    // nor a completion to the samples.
    phase_ = Phase::Done;
}

}  // namespace korvalin::bench
