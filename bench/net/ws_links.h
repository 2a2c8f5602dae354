#pragma once
// The WebSocket connections of a bot fleet: one per bot, all on one
// io_context polled from the fleet's thread, as ENet hosts are serviced.
// Each binary message is one wire packet; writes to one connection go out
// one after another.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korvalin::bench {

class WsLinks {
public:
    struct Events {
        std::function<void(int bot)> opened;  // upgraded: the bot may speak
        std::function<void(int bot)> closed;  // refused, closed or broken
        std::function<void(int bot, std::span<const std::uint8_t>)> received;
    };
    explicit WsLinks(Events events);
    ~WsLinks();
    WsLinks(const WsLinks&) = delete;
    WsLinks& operator=(const WsLinks&) = delete;

    // Connects bot `bot` to host:port, closing the link it had; `opened`
    // follows once upgraded, `closed` if that fails.
    void open(int bot, const std::string& host, std::uint16_t port);
    void send(int bot, std::vector<std::uint8_t> packet);
    void close(int bot);
    void close_all();
    // Runs the handlers that are ready; returns how many ran.
    int poll();

    struct Link;

private:
    std::shared_ptr<Link> current(int bot) const;

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace korvalin::bench
