#pragma once
// The WebSocket door of a room host: a TCP listener whose connections, once
// upgraded, are sessions of the same RoomServer as the ENet peers. Each binary
// message is one wire packet. The door runs on the room host's thread: the
// host polls it every turn, so the room logic is never entered from two
// threads. It keeps its own guard: upgrades are bounded in number and time,
// and what it refuses (a foreign Origin, text or oversized or fragmented
// messages, a reader that falls behind) it counts and closes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/net/transport/net_log.h"
#include "server/outbox.h"
#include "server/server_config.h"
#include "server/server_stats.h"

namespace korvalin::server {

class RoomServer;

class WebSocketDoor final : public Outbox {
public:
    // Listens on bind_address and config.port; on failure returns null and says why.
    static std::unique_ptr<WebSocketDoor> open(const std::string& bind_address, const WebSocketConfig& config,
                                               net::LogSink log, std::string* error);
    ~WebSocketDoor() override;
    WebSocketDoor(const WebSocketDoor&) = delete;
    WebSocketDoor& operator=(const WebSocketDoor&) = delete;

    // The sessions' events go to this server from then on.
    void attach(RoomServer& server);
    std::uint16_t port() const;
    // Runs every handler that is ready (accepts, reads, writes) without
    // waiting, and drops upgrades that took too long. Returns the handlers run.
    std::size_t poll(TimeMs now);
    const WebSocketStats& stats() const;

    void send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) override;
    void send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) override;
    void disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) override;
    void reset(PeerId peer) override;

    struct Impl;

private:
    explicit WebSocketDoor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The one outbox the room logic is given when a host has both doors: ids
// with the WebSocket bit go to the door, the rest to ENet.
class SplitOutbox final : public Outbox {
public:
    SplitOutbox(Outbox& enet, Outbox* websocket) : enet_(enet), websocket_(websocket) {}
    void send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) override;
    void send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) override;
    void disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) override;
    void reset(PeerId peer) override;

private:
    Outbox& of(PeerId peer) const;
    Outbox& enet_;
    Outbox* websocket_;  // null: this host has no WebSocket door
};

}  // namespace korvalin::server
