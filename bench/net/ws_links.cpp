/*
 * Runs one WebSocket client per bot slot on a single io_context, and nothing advances outside
 * poll(). Opening chains TCP connect, upgrade and the first read; from then on each read starts
 * the next, while sends queue on the link and drain one write at a time. Handlers hold their link
 * by shared_ptr, so a replaced link outlives its slot until its last handler has run. They check
 * `gone` first, and events go out only for the link still in the bot's slot.
 */
#include "ws_links.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>

namespace korvalin::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// `gone` is final: a reopened bot gets a new Link, so late handlers of the old one cannot touch
// the new connection.
struct WsLinks::Link {
    explicit Link(asio::io_context& io, int bot_index) : ws(io), bot(bot_index) {}
    websocket::stream<beast::tcp_stream> ws;
    int bot;
    bool open = false;
    bool gone = false;
    beast::flat_buffer buffer;
    std::deque<std::vector<std::uint8_t>> out;  // the front one is being written
    bool writing = false;
};

struct WsLinks::State {
    explicit State(Events e) : events(std::move(e)) {}
    // Declared first so that it is destroyed last: the sockets in `links` need their context
    // alive.
    asio::io_context io;
    Events events;
    std::vector<std::shared_ptr<Link>> links;  // by bot

    // Compares the link itself, since an old link and its replacement carry the same bot number.
    bool is_current(const std::shared_ptr<Link>& link) const {
        return static_cast<std::size_t>(link->bot) < links.size() && links[static_cast<std::size_t>(link->bot)] == link;
    }

    // The link is over; its bot hears of it once, if it is still the bot's.
    void end(const std::shared_ptr<Link>& link) {
        if (link->gone) return;
        // Set before the socket closes and before `closed` runs, so the aborted handlers, or a
        // callback that reopens the bot, find this link finished.
        link->gone = true;
        beast::error_code ignored;
        beast::get_lowest_layer(link->ws).socket().close(ignored);
        if (is_current(link) && events.closed) events.closed(link->bot);
    }

    void read_next(const std::shared_ptr<Link>& link) {
        link->ws.async_read(link->buffer, [this, link](beast::error_code ec, std::size_t) {
            if (link->gone) return;
            if (ec) return end(link);
            const auto data = link->buffer.cdata();
            // The span points into the link's buffer and is valid only during the callback.
            if (is_current(link) && events.received)
                events.received(link->bot, std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data.data()),
                                                                         data.size()));
            // The message may have moved the bot on (a redirect): this link is then done.
            if (link->gone) return;
            // Reads append to the buffer; unconsumed, this message would be delivered again in
            // front of the next.
            link->buffer.consume(link->buffer.size());
            read_next(link);
        });
    }

    // Needs a non-empty queue and no write in progress. The packet stays at the front until its
    // write completes, because the stream reads from its memory; push_back on a deque leaves it in
    // place.
    void write_next(const std::shared_ptr<Link>& link) {
        link->writing = true;
        link->ws.async_write(asio::buffer(link->out.front()), [this, link](beast::error_code ec, std::size_t) {
            link->writing = false;
            if (link->gone) return;
            if (ec) return end(link);
            link->out.pop_front();
            if (!link->out.empty()) write_next(link);
        });
    }
};

WsLinks::WsLinks(Events events) : state_(std::make_unique<State>(std::move(events))) {}

WsLinks::~WsLinks() {
    // Closing aborts the pending operations; the poll then runs their handlers while the State
    // they point to still exists.
    close_all();
    state_->io.restart();
    state_->io.poll();
}

void WsLinks::open(int bot, const std::string& host, std::uint16_t port) {
    State& s = *state_;
    // Slots in between stay null: opening bot 3 with one slot grows the list to four.
    if (static_cast<std::size_t>(bot) >= s.links.size()) s.links.resize(static_cast<std::size_t>(bot) + 1);
    if (auto old = s.links[static_cast<std::size_t>(bot)]) {
        // Replaced first: the old link's end is no news to the bot.
        s.links[static_cast<std::size_t>(bot)] = nullptr;
        s.end(old);
    }
    auto link = std::make_shared<Link>(s.io, bot);
    s.links[static_cast<std::size_t>(bot)] = link;
    beast::error_code ec;
    // Takes numeric addresses only; for anything else `closed` runs before open() returns.
    const auto address = asio::ip::make_address(host, ec);
    if (ec) {
        s.end(link);
        return;
    }
    auto& tcp = beast::get_lowest_layer(link->ws);
    // One deadline of 10 seconds covers both the connect and the upgrade.
    tcp.expires_after(std::chrono::seconds(10));
    tcp.async_connect(asio::ip::tcp::endpoint(address, port), [this, link, host](beast::error_code connect_error) {
        State& st = *state_;
        if (link->gone) return;
        if (connect_error) return st.end(link);
        beast::error_code ignored;
        beast::get_lowest_layer(link->ws).socket().set_option(asio::ip::tcp::no_delay(true), ignored);
        link->ws.async_handshake(host, "/", [this, link](beast::error_code handshake_error) {
            State& st2 = *state_;
            if (link->gone) return;
            if (handshake_error) return st2.end(link);
            // Without this the connection deadline would also cut off the reads that follow.
            beast::get_lowest_layer(link->ws).expires_never();
            link->ws.binary(true);
            link->open = true;
            // The read's handler runs later from poll(), never inside this call, so `opened` still
            // precedes the first `received`.
            st2.read_next(link);
            if (st2.is_current(link) && st2.events.opened) st2.events.opened(link->bot);
        });
    });
}

std::shared_ptr<WsLinks::Link> WsLinks::current(int bot) const {
    const auto at = static_cast<std::size_t>(bot);
    return at < state_->links.size() ? state_->links[at] : nullptr;
}

void WsLinks::send(int bot, std::vector<std::uint8_t> packet) {
    auto link = current(bot);
    // Packets for a link not yet upgraded are dropped, not queued.
    if (!link || !link->open || link->gone) return;
    link->out.push_back(std::move(packet));
    if (!link->writing) state_->write_next(link);
}

void WsLinks::close(int bot) {
    auto link = current(bot);
    if (!link) return;
    // Emptied before end(), so a close the caller asked for raises no `closed` event.
    state_->links[static_cast<std::size_t>(bot)] = nullptr;
    state_->end(link);
}

void WsLinks::close_all() {
    for (std::size_t i = 0; i < state_->links.size(); ++i) close(static_cast<int>(i));
}

int WsLinks::poll() {
    // With no link left the context has run out of work and stopped.
    if (state_->io.stopped()) state_->io.restart();
    return static_cast<int>(state_->io.poll());
}

}  // namespace korvalin::bench
