#pragma once
// What a WebSocket link reported (opened, a message, closed), queued as its
// callbacks or handlers run and handed to the room client in order from the
// transport's service(). Both WebSocket transports share it.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/net/client_transport.h"

namespace korvalin::net {

class LinkReports {
public:
    struct Report {
        enum class Kind { Up, Packet, Down } kind;
        std::vector<std::uint8_t> bytes;
        DisconnectReason reason = DisconnectReason::None;
    };

    // The upgrade is done: packets may be sent.
    void opened() {
        if (down_) return;
        up_ = true;
        queue_.push_back({Report::Kind::Up, {}, DisconnectReason::None});
    }
    void received(std::vector<std::uint8_t> packet) {
        if (!down_) queue_.push_back({Report::Kind::Packet, std::move(packet), DisconnectReason::None});
    }
    // The link is over; the first reason counts and nothing is queued after it.
    void failed(DisconnectReason reason) {
        if (down_) return;
        down_ = true;
        queue_.push_back({Report::Kind::Down, {}, reason});
    }
    bool up() const { return up_; }
    bool down() const { return down_; }

    std::optional<Report> next() {
        if (queue_.empty()) return std::nullopt;
        Report report = std::move(queue_.front());
        queue_.pop_front();
        return report;
    }

private:
    std::deque<Report> queue_;
    bool up_ = false;
    bool down_ = false;
};

// Hands the reports of `link` (a pointer to something with a LinkReports
// `reports`) to `events`, in order. One stream carries everything, so every
// packet is reported as reliable. It stops after a packet the client refused
// (the client has closed the transport then), and at the link's end, where
// `release` lets the link go before the report: the client may open the
// transport again from it.
template <class LinkPointer, class Release>
void deliver_reports(LinkPointer& link, TransportEvents& events, Release release) {
    while (link) {
        std::optional<LinkReports::Report> report = link->reports.next();
        if (!report) return;
        switch (report->kind) {
            case LinkReports::Report::Kind::Up: events.transport_up(); break;
            case LinkReports::Report::Kind::Packet:
                if (!events.transport_packet(report->bytes, Delivery::Reliable)) return;
                break;
            case LinkReports::Report::Kind::Down: {
                const bool was_up = link->reports.up();
                release();
                events.transport_down(report->reason, was_up);
                return;
            }
        }
    }
}

}  // namespace korvalin::net
