#include "replay/match_feed.h"

namespace korvalin::replay {

MatchFeed::MatchFeed(MatchRecord record) : SessionRoomClient({}), record_(std::move(record)) {
    session_.restore(record_.room);
}

void MatchFeed::poll() {
    // As the live client: a poll from inside a report would reorder reports.
    if (polling_) return;
    polling_ = true;
    while (next_ < record_.messages.size() && record_.messages[next_].frame <= frame_) {
        const net::SessionEvent& event = record_.messages[next_++].event;
        if (event.kind == net::SessionEvent::Kind::Lost) session_.transport_lost(event.reason);
        else session_.receive(event.packet, event.delivery);  // decoded once already, when the file was read
    }
    session_.dispatch(listeners_);
    polling_ = false;
}

void MatchFeed::connect(std::string_view /*game_version*/) {
    session_.refuse_locally(net::Operation::Connect, net::RefusalReason::WrongState,
                            "a replay plays without a connection");
}

void MatchFeed::disconnect() {
    if (session_.state() != net::ClientState::Disconnected) session_.transport_lost(net::DisconnectReason::ClientLeft);
}

}  // namespace korvalin::replay
