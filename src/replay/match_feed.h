#pragma once
// The room client a match replay plays against: no network, a session of
// the game's own protocol put where the recording began, and the recorded
// events handed to it at the polls of the frames they came in. The match's
// components ask it and hear from it as from the live client; what they
// send goes nowhere.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/net/session_room_client.h"
#include "replay/match_record.h"

namespace korvalin::replay {

class MatchFeed final : public net::SessionRoomClient {
public:
    explicit MatchFeed(MatchRecord record);

    // The frame about to run, counted from the match's start: its poll hands over that frame's events.
    void set_frame(std::uint64_t frame) { frame_ = frame; }
    // Whether every recorded event has been handed over.
    bool fed_all() const { return next_ >= record_.messages.size(); }

    void poll() override;
    // A replay never connects; leaving the connection ends it as on the live client.
    void connect(std::string_view game_version) override;
    void disconnect() override;

    // A replay is not itself recorded: it offers no session to start a recording from.
    std::optional<net::SessionSnapshot> session_snapshot() const override { return std::nullopt; }
    void set_session_tap(net::SessionTap /*tap*/) override {}

private:
    MatchRecord record_;
    std::uint64_t frame_ = 0;
    std::size_t next_ = 0;
    bool polling_ = false;
};

}  // namespace korvalin::replay
