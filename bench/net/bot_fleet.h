#pragma once
// Many protocol-speaking bots, all serviced from one thread: on few ENet
// hosts (a host carries a few hundred of them), or each on a WebSocket
// connection of its own. Each bot is one connection to the room service. The
// load driver scripts what they do through callbacks, whatever the transport.
#include <enet/enet.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/wire/messages.h"
#include "ws_links.h"

namespace korvalin::bench {

enum class Transport { Enet, WebSocket };

struct Bot {
    int index = 0;
    ENetPeer* peer = nullptr;  // belongs to its host (ENet bots)
    bool connected = false;
    bool welcomed = false;
    bool lost = false;
    int actor = 0;
    int partner = -1;  // index of the other bot of its pair, if any
    int cycle = 0;
    bool in_room = false;
    std::int64_t mark_ns = 0;  // when the bot's current step began
    std::int64_t next_send_ns = 0;
    std::int64_t heard_from_ns = 0;    // when the bot last sent the service something
    std::uint16_t port = 0;            // the host it is connected to now
    std::uint64_t pending_ticket = 0;  // to redeem once connected there
    int host = 0;                      // which of the fleet's ENet hosts it uses (ENet bots)
};

class BotFleet {
public:
    using OnMessage = std::function<void(Bot&, const net::wire::ServerMessage&, std::int64_t now_ns)>;

    // Bots connect to the given ports in turn (several nodes of one
    // deployment): UDP ports for ENet, the WebSocket doors' TCP ports for WebSocket.
    BotFleet(std::string host, std::vector<std::uint16_t> ports, Transport transport = Transport::Enet);
    ~BotFleet();
    BotFleet(const BotFleet&) = delete;
    BotFleet& operator=(const BotFleet&) = delete;

    // Starts `count` more connections; each says hello on connecting.
    void add_bots(int count);
    void on_message(OnMessage handler) { on_message_ = std::move(handler); }

    // Services every host once (no waiting) and sends what is queued.
    // Returns the number of events handled.
    int service();
    // Sleeps until a datagram reaches one of the fleet's sockets or until
    // `until_ns` (now_ns() time), whichever comes first.
    void wait_for_traffic(std::int64_t until_ns) const;
    void send(Bot& bot, const net::wire::ClientMessage& message, bool reliable = true);
    // Pings for every bot silent for 10 s, as the game's client keeps its
    // session alive: a long run would otherwise meet the idle timeout.
    // Looks at most once a second.
    void keep_alive();
    void flush();
    void disconnect_all();

    std::vector<Bot>& bots() { return bots_; }
    // Handed on to another room host, as the client layer is.
    int redirects() const { return redirects_; }
    int welcomed() const;
    int lost() const;

private:
    struct HostCloser {
        void operator()(ENetHost* host) const { enet_host_destroy(host); }
    };
    std::vector<std::unique_ptr<ENetHost, HostCloser>> hosts_;
    std::vector<Bot> bots_;
    void follow(Bot& bot, const net::wire::Redirect& redirect);
    void opened(Bot& bot);
    void closed(Bot& bot);
    void received(Bot& bot, std::span<const std::uint8_t> packet);
    void add_enet_bot(Bot& bot);
    Transport transport_;
    std::string host_name_;
    std::vector<std::uint16_t> ports_;
    std::vector<ENetAddress> addresses_;
    std::unique_ptr<WsLinks> ws_;  // WebSocket bots' connections
    OnMessage on_message_;
    int redirects_ = 0;
    std::int64_t kept_alive_ns_ = 0;
};

std::int64_t now_ns();

}  // namespace korvalin::bench
