/*
 * Serves WebSocket clients through Boost.Beast, plain or over TLS, with one Door template behind
 * the virtual Impl, while SplitOutbox divides outgoing traffic by peer id. An accepted socket
 * passes through adopt, a TLS handshake where there is one, the HTTP request and the upgrade, then
 * enters a read loop that hands complete messages to the room server. Outgoing packets wait in a
 * queue per connection with one write in flight. The handlers run on the thread that calls poll,
 * which also sets the clock they share, so nothing here locks. A connection's state and
 * known_to_server decide what a late handler may still do and whether the room server hears of the
 * end.
 */
#include "server/ws_door.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/net/wire/protocol_constants.h"
#include "platform/net/wire/reasons.h"
#include "server/room_server.h"
#include "server/ws_tls.h"

namespace korvalin::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// An upgrade request is a few hundred bytes; anything much longer is not one.
constexpr std::uint32_t kMaxRequestHeaderBytes = 8 * 1024;
// The kernel's share of what one client may leave unread, on top of the
// door's own queue (the kernel doubles the figure for its bookkeeping).
constexpr int kSendBufferBytes = 64 * 1024;
// A disconnect the room logic asks for closes with 4000 + the reason a
// client would get over ENet.
constexpr std::uint16_t kReasonCloseCodeBase = 4000;
// An accept that failed (out of descriptors, say) is tried again after this.
constexpr TimeMs kAcceptRetryMs = 100;

// Compares without regard to ASCII case. The sizes are compared first because std::equal reads b
// for the whole length of a. Nothing else is normalised: an entry that names a port does not match
// the same origin without one. The casts keep std::tolower from getting a negative char, which is
// undefined.
bool same_origin(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

using Packet = std::shared_ptr<const std::vector<std::uint8_t>>;

// A connection moves forward only, and may go to Gone from any other state. Packets are queued and
// messages delivered only while it is Open; Closing still finishes the write in flight. Gone means
// the socket is closed and the map entry erased, though pending handlers may still hold the
// object.
enum class ConnectionState { Upgrading, Open, Closing, Gone };

// One client's connection; NextLayer is the plain TCP stream (ws://) or TLS
// over it (wss://).
template <class NextLayer>
struct WebSocketConnection {
    using State = ConnectionState;
    template <class... StreamArgs>
    WebSocketConnection(PeerId peer, TimeMs now, StreamArgs&&... stream)
        : ws(std::forward<StreamArgs>(stream)...), id(peer), since(now) {}

    websocket::stream<NextLayer> ws;
    PeerId id;
    // Both uses are measured by sweep against upgrade_timeout_ms, so close_with has to set it anew
    // when the state changes.
    TimeMs since;  // accepted, or closing since
    State state = State::Upgrading;
    // Decides whether on_disconnect is still owed. It is cleared before or instead of that call,
    // so the several ways a connection can end never report it twice.
    bool known_to_server = false;  // the room logic holds a session for it
    asio::ip::address remote;
    std::string address;
    // Holds the bytes of the HTTP request first, then the parts of a message until it is complete.
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> request;
    std::size_t fragments = 0;
    std::deque<Packet> queue;  // the front one is being written
    // The sum of the packet sizes in queue, the one being written included. Each push and pop must
    // adjust it, since both queue limits are checked against it.
    std::size_t queued_bytes = 0;
    bool writing = false;
    bool close_started = false;
    websocket::close_reason close_reason;
};

}  // namespace

// What WebSocketDoor asks of its door, plain or over TLS.
struct WebSocketDoor::Impl {
    virtual ~Impl() = default;
    virtual void attach(RoomServer& server) = 0;
    virtual std::uint16_t port() const = 0;
    virtual std::size_t poll(TimeMs now) = 0;
    virtual const WebSocketStats& stats() const = 0;
    virtual void send_to_many(std::span<const PeerId> peers, Delivery delivery,
                              std::span<const std::uint8_t> packet) = 0;
    virtual void disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) = 0;
    virtual void reset(PeerId peer) = 0;
};

namespace {

template <class NextLayer>
class Door final : public WebSocketDoor::Impl {
public:
    using Connection = WebSocketConnection<NextLayer>;
    using ConnectionPtr = std::shared_ptr<Connection>;
    static constexpr bool kTls = !std::is_same_v<NextLayer, beast::tcp_stream>;

    Door(WebSocketConfig c, net::LogSink l, std::shared_ptr<ssl::context> tls_context)
        : config(std::move(c)), log(std::move(l)), tls(std::move(tls_context)), acceptor(io) {}
    // An aborted read on an open session still runs through end to on_disconnect, so an attached
    // room server must outlive the door. The restart is there because an io_context that has run
    // out of work returns from poll at once, without running handlers.
    ~Door() override {
        // Pending handlers hold their connections: let them finish, aborted.
        beast::error_code ignored;
        acceptor.close(ignored);
        for (auto& [id, c] : connections) beast::get_lowest_layer(c->ws).socket().close(ignored);
        connections.clear();
        io.restart();
        io.poll();
    }

    // Declared before the acceptor and the connections so that it is destroyed after them: their
    // sockets are bound to it.
    asio::io_context io;
    WebSocketConfig config;
    net::LogSink log;
    std::shared_ptr<ssl::context> tls;  // null for plain ws://
    tcp::acceptor acceptor;
    RoomServer* server = nullptr;
    std::unordered_map<PeerId, ConnectionPtr> connections;
    // Ids of slow readers cut off inside enqueue. The send usually comes from the room logic
    // itself, so calling on_disconnect there would re-enter it halfway through its work.
    std::vector<PeerId> lost_while_sending;  // told to the room logic on the next poll
    WebSocketStats counters;
    PeerId next_id = 1;
    // The time of the latest poll. Handlers and calls made between polls use it too, so all ages
    // are measured on the caller's clock.
    TimeMs now = 0;
    bool accepting = false;
    TimeMs accept_retry_at = 0;

    // The counter runs from 1 to one below kWebSocketPeerBit and then starts again at 1, so it
    // never carries into the bit that SplitOutbox uses to tell the two kinds of peer apart.
    PeerId take_id() {
        PeerId id = kWebSocketPeerBit | next_id;
        next_id = next_id + 1 == kWebSocketPeerBit ? 1 : next_id + 1;
        return id;
    }

    // Returns a shared pointer by value, so the caller's connection stays alive even when drop
    // erases the map entry.
    ConnectionPtr find(PeerId peer) const {
        auto it = connections.find(peer);
        return it == connections.end() ? nullptr : it->second;
    }

    void start_accept() {
        accepting = true;
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            accepting = false;
            // The acceptor was closed by the destructor; starting another accept would be
            // pointless.
            if (ec == asio::error::operation_aborted) return;
            if (ec) {
                accept_retry_at = now + kAcceptRetryMs;
                return;
            }
            adopt(std::move(socket));
            start_accept();
        });
    }

    // Applies the limits before the connection gets an id. The per-address limit turns the
    // newcomer away, while the limit on upgrades makes room for it by dropping the oldest.
    void adopt(tcp::socket socket) {
        beast::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        socket.set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), ec);
        socket.set_option(tcp::no_delay(true), ec);
        const auto from = remote.address();
        // Only the IP address is compared, not the port, and connections in every state still in
        // the map count. With the default of 64, the 65th from one address is closed without an
        // answer.
        const auto same_address = std::count_if(connections.begin(), connections.end(),
                                                [&](const auto& entry) { return entry.second->remote == from; });
        if (static_cast<std::size_t>(same_address) >= config.max_per_address) {
            ++counters.refused_per_address;
            socket.close(ec);
            return;
        }
        // Collects shared pointers, not references into the map, because drop erases the entry of
        // the connection it is given.
        std::vector<ConnectionPtr> upgrading;
        for (auto& [id, c] : connections)
            if (c->state == Connection::State::Upgrading) upgrading.push_back(c);
        if (upgrading.size() >= config.max_upgrading) {
            auto oldest = std::min_element(upgrading.begin(), upgrading.end(),
                                           [](const ConnectionPtr& a, const ConnectionPtr& b) {
                                               return a->since < b->since;
                                           });
            ++counters.upgrades_dropped_over_limit;
            drop(*oldest);
        }
        ConnectionPtr c;
        if constexpr (kTls) c = std::make_shared<Connection>(take_id(), now, std::move(socket), *tls);
        else c = std::make_shared<Connection>(take_id(), now, std::move(socket));
        c->remote = from;
        c->address = from.to_string() + ":" + std::to_string(remote.port());
        // Entered before the handshake begins, so that the limits above and the timeout in sweep
        // cover the connection from its first moment.
        connections.emplace(c->id, c);
        if constexpr (kTls) {
            // The TLS handshake is part of the upgrade: bounded by the same time and number.
            c->ws.next_layer().async_handshake(ssl::stream_base::server, [this, c](beast::error_code handshake_error) {
                // sweep, or a newer connection over the limit, may have dropped this one during
                // the handshake. Its counter has been raised already, so the aborted handshake
                // must not count as a TLS refusal too.
                if (c->state != Connection::State::Upgrading) return;
                if (handshake_error) {
                    ++counters.refused_tls;
                    return drop(c);
                }
                read_request(c);
            });
        } else {
            read_request(c);
        }
    }

    // Reads HTTP from the layer below the WebSocket stream, which has no part in the exchange
    // until async_accept. A header over the limit, or a request with a body, which empty_body does
    // not take, reaches on_request as an error.
    void read_request(const ConnectionPtr& c) {
        c->request.emplace();
        c->request->header_limit(kMaxRequestHeaderBytes);
        http::async_read(c->ws.next_layer(), c->buffer, *c->request,
                         [this, c](beast::error_code read_error, std::size_t) { on_request(c, read_error); });
    }

    bool origin_allowed(std::string_view origin) const {
        return std::any_of(config.origins.begin(), config.origins.end(),
                           [&](const std::string& allowed) { return same_origin(allowed, origin); });
    }

    void on_request(const ConnectionPtr& c, beast::error_code ec) {
        if (c->state != Connection::State::Upgrading) return;
        if (ec) {
            ++counters.refused_not_upgrade;
            return drop(c);
        }
        const auto& request = c->request->get();
        if (!websocket::is_upgrade(request)) {
            ++counters.refused_not_upgrade;
            return refuse_http(c, http::status::upgrade_required, "this port takes WebSocket connections only\n");
        }
        // A browser always names the page's origin; a program names none.
        const auto origin = request.find(http::field::origin);
        if (origin != request.end() &&
            !origin_allowed(std::string_view(origin->value().data(), origin->value().size()))) {
            ++counters.refused_origin;
            return refuse_http(c, http::status::forbidden, "this origin may not connect\n");
        }
        // Beast enforces this limit itself, and a longer message reaches on_read as
        // message_too_big. It has to be set before the first read.
        c->ws.read_message_max(net::kMaxClientPacketBytes);
        c->ws.binary(true);
        c->ws.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(http::field::server, "korvalin-server");
        }));
        c->ws.async_accept(request, [this, c](beast::error_code accept_error) { on_upgraded(c, accept_error); });
    }

    // The connection stays in Upgrading while the answer is written, so a client that does not
    // read it is still dropped by sweep. The handler captures the response because async_write
    // only refers to it.
    void refuse_http(const ConnectionPtr& c, http::status status, const char* text) {
        auto response = std::make_shared<http::response<http::string_body>>(status, c->request->get().version());
        response->set(http::field::connection, "close");
        response->set(http::field::content_type, "text/plain");
        response->body() = text;
        response->prepare_payload();
        http::async_write(c->ws.next_layer(), *response,
                          [this, c, response](beast::error_code, std::size_t) { drop(c); });
    }

    void on_upgraded(const ConnectionPtr& c, beast::error_code ec) {
        if (c->state != Connection::State::Upgrading) return;
        if (ec) {
            ++counters.refused_not_upgrade;
            return drop(c);
        }
        // The parser is needed only until the upgrade has been answered; a long session need not
        // carry it.
        c->request.reset();
        c->state = Connection::State::Open;
        // Set before on_connect, since the room logic may disconnect or reset the peer within that
        // call. For the same reason the state is checked again before reading on.
        c->known_to_server = true;
        ++counters.sessions_total;
        if (server) server->on_connect(c->id, "ws " + c->address, now);
        if (c->state != Connection::State::Gone) read_next(c);
    }

    // Reads one piece at a time instead of a whole message, which lets on_read refuse text at its
    // first piece and count the pieces. The handler's shared pointer keeps the connection alive
    // while the read is pending.
    void read_next(const ConnectionPtr& c) {
        c->ws.async_read_some(c->buffer, net::kMaxClientPacketBytes + 1,
                              [this, c](beast::error_code ec, std::size_t) { on_read(c, ec); });
    }

    void on_read(const ConnectionPtr& c, beast::error_code ec) {
        if (c->state == Connection::State::Gone) return;
        if (ec) {
            if (ec == websocket::error::message_too_big) {
                ++counters.refused_oversized;
                return refuse(c, websocket::close_code::too_big, "message too big");
            }
            return end(c);  // the client closed, or the link broke
        }
        if (c->ws.got_text()) {
            ++counters.refused_text;
            return refuse(c, websocket::close_code::bad_payload, "binary messages only");
        }
        // The pieces read so far stay in the buffer, and the next read appends to them. The count
        // rises with each read that leaves the message unfinished and returns to zero once it is
        // complete.
        if (!c->ws.is_message_done()) {
            if (++c->fragments > config.max_fragments) {
                ++counters.refused_fragment_flood;
                return refuse(c, websocket::close_code::policy_error, "message in too many frames");
            }
            return read_next(c);
        }
        c->fragments = 0;
        // While Closing, messages are still read but thrown away. The span points into the
        // connection's buffer and holds only until the consume below, so the room logic must not
        // keep it. TCP keeps order and delivers reliably, hence the reliable channel for
        // everything.
        if (c->state == Connection::State::Open && server) {
            const auto data = c->buffer.cdata();
            server->on_receive(
                c->id, net::kReliableChannel,
                std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data.data()), data.size()), now);
        }
        c->buffer.consume(c->buffer.size());
        if (c->state != Connection::State::Gone) read_next(c);
    }

    // The door refuses what a client sent: the room logic forgets the session
    // now, and the client gets a close frame saying why.
    void refuse(const ConnectionPtr& c, websocket::close_code code, const char* why) {
        forget_session(c);
        close_with(c, websocket::close_reason(code, why), false);
    }

    // Starts the close at once if nothing is queued; otherwise on_written starts it when the queue
    // runs empty. With three packets queued, the first being written, and no flush, the last two
    // are discarded and the close follows the first. With flush_first all three go out.
    void close_with(const ConnectionPtr& c, websocket::close_reason reason, bool flush_first) {
        if (c->state == Connection::State::Gone) return;
        c->state = Connection::State::Closing;
        c->since = now;
        c->close_reason = std::move(reason);
        if (!flush_first) {
            // The message being written stays; it must finish before the close frame.
            while (c->queue.size() > (c->writing ? 1u : 0u)) {
                c->queued_bytes -= c->queue.back()->size();
                c->queue.pop_back();
            }
        }
        if (!c->writing && c->queue.empty()) start_close(c);
    }

    void start_close(const ConnectionPtr& c) {
        // Both close_with and on_written can get here, and a stream may be closed only once.
        if (c->close_started) return;
        c->close_started = true;
        c->ws.async_close(c->close_reason, [this, c](beast::error_code) { end(c); });
    }

    // Clears the flag before the call, so that if the room logic comes back to this connection
    // from on_disconnect, it is not told again.
    void forget_session(const ConnectionPtr& c) {
        if (!c->known_to_server) return;
        c->known_to_server = false;
        if (server) server->on_disconnect(c->id, now);
    }

    // The connection is over: the room logic hears of it once.
    void end(const ConnectionPtr& c) {
        // A pending read, a write and a close can each fail for the same broken link; only the
        // first gets past this line. The drop comes before the room logic is told, so whatever it
        // sends to this peer in response finds no connection.
        if (c->state == Connection::State::Gone) return;
        drop(c);
        forget_session(c);
    }

    // Closes the socket at once; handlers still pending see Gone and stop.
    void drop(const ConnectionPtr& c) {
        c->state = Connection::State::Gone;
        beast::error_code ignored;
        beast::get_lowest_layer(c->ws).socket().close(ignored);
        connections.erase(c->id);
        c->queue.clear();
        c->queued_bytes = 0;
    }

    // The unreliable limit looks at what is already queued, the hard limit at the total with this
    // packet. By default an unreliable packet is skipped once 16384 bytes wait, and with 262000
    // bytes waiting a packet of 144 still fits while one of 145 cuts the client off.
    void enqueue(const ConnectionPtr& c, Delivery delivery, const Packet& packet) {
        if (c->state != Connection::State::Open) return;
        if (delivery == Delivery::Unreliable && c->queued_bytes >= config.unreliable_queue_bytes) {
            ++counters.unreliable_dropped;
            return;
        }
        if (c->queued_bytes + packet->size() > config.max_queued_bytes) {
            // A reader this far behind is cut off rather than buffered for.
            ++counters.slow_readers;
            if (c->known_to_server) {
                c->known_to_server = false;
                lost_while_sending.push_back(c->id);
            }
            drop(c);
            return;
        }
        c->queue.push_back(packet);
        c->queued_bytes += packet->size();
        // If a write is in flight, on_written goes on to this packet by itself. Beast allows only
        // one outstanding write per stream.
        if (!c->writing) write_next(c);
    }

    // The packet stays at the front of the queue during the write, because async_write refers to
    // its bytes without copying them. close_with leaves it there for that reason.
    void write_next(const ConnectionPtr& c) {
        c->writing = true;
        const Packet& packet = c->queue.front();
        c->ws.async_write(asio::buffer(*packet), [this, c](beast::error_code ec, std::size_t) { on_written(c, ec); });
    }

    void on_written(const ConnectionPtr& c, beast::error_code ec) {
        c->writing = false;
        // Must come before the queue is touched: drop has emptied it, and front on an empty deque
        // is undefined.
        if (c->state == Connection::State::Gone) return;
        if (ec) return end(c);
        c->queued_bytes -= c->queue.front()->size();
        c->queue.pop_front();
        if (!c->queue.empty()) return write_next(c);
        if (c->state == Connection::State::Closing) start_close(c);
    }

    void sweep() {
        // Gathered first and dropped afterwards, since drop erases from the map this loop walks.
        // With the default 2000 ms, an upgrade accepted at 10000 is dropped by the first poll at
        // 12000 or later.
        std::vector<ConnectionPtr> overdue;
        for (auto& [id, c] : connections) {
            const bool upgrading = c->state == Connection::State::Upgrading;
            // A close the room logic asked for is bounded by its own grace time.
            const bool refused_closing = c->state == Connection::State::Closing && !c->known_to_server;
            if ((upgrading || refused_closing) && now - c->since >= config.upgrade_timeout_ms) overdue.push_back(c);
        }
        for (auto& c : overdue) {
            if (c->state == Connection::State::Upgrading) ++counters.upgrade_timeouts;
            drop(c);
        }
    }

    // Each step runs only if those before it succeeded, so ec keeps the first failure for the
    // message in open. The reuse option counts only if set before bind.
    bool listen(const tcp::endpoint& endpoint, beast::error_code& ec) {
        acceptor.open(endpoint.protocol(), ec);
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) start_accept();
        return !ec;
    }

    // Call this before the first poll: a connection upgraded with no server attached is never
    // announced to one attached later.
    void attach(RoomServer& room_server) override { server = &room_server; }

    // Asks the socket rather than the configuration, so a configured port 0 gives the port the
    // system chose. Returns 0 if the socket has no local endpoint.
    std::uint16_t port() const override {
        beast::error_code ec;
        const auto endpoint = acceptor.local_endpoint(ec);
        return ec ? 0 : endpoint.port();
    }

    std::size_t poll(TimeMs at) override {
        // Set before any handler runs, as they stamp connections and call the room logic with it.
        now = at;
        if (!accepting && now >= accept_retry_at) start_accept();
        const std::size_t handled = io.poll();
        // Swapped out first because on_disconnect may make the room logic send to others, which
        // can add new ids to the member while this loop runs. Those wait for the next poll.
        std::vector<PeerId> lost;
        lost.swap(lost_while_sending);
        if (server)
            for (PeerId peer : lost) server->on_disconnect(peer, now);
        sweep();
        counters.upgrading = static_cast<std::uint64_t>(
            std::count_if(connections.begin(), connections.end(),
                          [](const auto& entry) { return entry.second->state == Connection::State::Upgrading; }));
        return handled + lost.size();
    }

    const WebSocketStats& stats() const override { return counters; }

    // Copies the packet once, at the first peer that has a connection, and shares that copy among
    // all the queues. Ids without a connection are skipped.
    void send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) override {
        Packet shared;
        for (PeerId peer : peers) {
            auto c = find(peer);
            if (!c) continue;
            if (!shared) shared = std::make_shared<const std::vector<std::uint8_t>>(packet.begin(), packet.end());
            enqueue(c, delivery, shared);
        }
    }

    // Acts only on an Open connection, so a second call changes nothing. known_to_server stays
    // set: the room logic still gets on_disconnect when the close completes or the link breaks.
    void disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) override {
        auto c = find(peer);
        if (!c || c->state != Connection::State::Open) return;
        // A reason with the value 3 closes with 4003. The text goes into the close frame, where
        // WebSocket leaves at most 123 bytes for it after the two-byte code.
        const auto code = static_cast<std::uint16_t>(kReasonCloseCodeBase + static_cast<std::uint32_t>(reason));
        const std::string_view text = net::to_text(reason);
        websocket::close_reason close(code);
        close.reason.assign(text.data(), text.size());
        close_with(c, std::move(close), flush_first);
    }

    // The flag is cleared because the caller is the one ending the session and needs no
    // on_disconnect for it.
    void reset(PeerId peer) override {
        auto c = find(peer);
        if (!c) return;
        c->known_to_server = false;
        drop(c);
    }
};

}  // namespace

// The socket listens when this returns, but no client is served until poll is called, which leaves
// the caller time to attach the room server.
std::unique_ptr<WebSocketDoor> WebSocketDoor::open(const std::string& bind_address, const WebSocketConfig& config,
                                                   net::LogSink log, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<WebSocketDoor> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    beast::error_code ec;
    const auto address = asio::ip::make_address(bind_address, ec);
    if (ec) return fail("the WebSocket door needs a numeric bind address, not '" + bind_address + "'");
    const tcp::endpoint endpoint(address, config.port);
    const std::string where = bind_address + ":" + std::to_string(config.port);
    bool listening = false;
    std::unique_ptr<Impl> impl;
    if (config.tls()) {
        std::string why;
        auto context = load_tls_context(config.cert_file, config.key_file, &why);
        if (!context) return fail(why);
        auto door = std::make_unique<Door<beast::ssl_stream<beast::tcp_stream>>>(config, std::move(log),
                                                                                 std::move(context));
        listening = door->listen(endpoint, ec);
        impl = std::move(door);
    } else {
        auto door = std::make_unique<Door<beast::tcp_stream>>(config, std::move(log), nullptr);
        listening = door->listen(endpoint, ec);
        impl = std::move(door);
    }
    if (!listening) return fail("cannot listen for WebSocket connections on " + where + " (" + ec.message() + ")");
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<WebSocketDoor>(new WebSocketDoor(std::move(impl)));
}

WebSocketDoor::WebSocketDoor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the header only declares Impl, and unique_ptr needs the complete type to
// delete it.
WebSocketDoor::~WebSocketDoor() = default;

void WebSocketDoor::attach(RoomServer& server) { impl_->attach(server); }
std::uint16_t WebSocketDoor::port() const { return impl_->port(); }
std::size_t WebSocketDoor::poll(TimeMs now) { return impl_->poll(now); }
const WebSocketStats& WebSocketDoor::stats() const { return impl_->stats(); }

void WebSocketDoor::send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) {
    const PeerId one[] = {peer};
    impl_->send_to_many(one, delivery, packet);
}

void WebSocketDoor::send_to_many(std::span<const PeerId> peers, Delivery delivery,
                                 std::span<const std::uint8_t> packet) {
    impl_->send_to_many(peers, delivery, packet);
}

void WebSocketDoor::disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) {
    impl_->disconnect(peer, reason, flush_first);
}

void WebSocketDoor::reset(PeerId peer) { impl_->reset(peer); }

// Without a WebSocket door every id goes to ENet, whatever its bits.
Outbox& SplitOutbox::of(PeerId peer) const { return is_websocket_peer(peer) && websocket_ ? *websocket_ : enet_; }

void SplitOutbox::send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) {
    of(peer).send(peer, delivery, packet);
}

void SplitOutbox::send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) {
    // The common case of ENet peers only passes the span on without building any lists. Past this
    // line at least one peer is a WebSocket one, so only the ENet list can be empty.
    if (!websocket_ || std::none_of(peers.begin(), peers.end(), is_websocket_peer))
        return enet_.send_to_many(peers, delivery, packet);
    std::vector<PeerId> over_enet, over_websocket;
    for (PeerId peer : peers) (is_websocket_peer(peer) ? over_websocket : over_enet).push_back(peer);
    if (!over_enet.empty()) enet_.send_to_many(over_enet, delivery, packet);
    websocket_->send_to_many(over_websocket, delivery, packet);
}

void SplitOutbox::disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) {
    of(peer).disconnect(peer, reason, flush_first);
}

void SplitOutbox::reset(PeerId peer) { of(peer).reset(peer); }

}  // namespace korvalin::server
