#include "server/ws_door.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <vector>

#include "platform/net/wire/protocol_constants.h"
#include "platform/net/wire/reasons.h"
#include "server/room_server.h"

namespace korvalin::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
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

bool same_origin(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

using Packet = std::shared_ptr<const std::vector<std::uint8_t>>;

}  // namespace

struct WebSocketConnection : std::enable_shared_from_this<WebSocketConnection> {
    enum class State { Upgrading, Open, Closing, Gone };
    WebSocketConnection(tcp::socket socket, PeerId peer, TimeMs now) : ws(std::move(socket)), id(peer), since(now) {}

    websocket::stream<beast::tcp_stream> ws;
    PeerId id;
    TimeMs since;  // accepted, or closing since
    State state = State::Upgrading;
    bool known_to_server = false;  // the room logic holds a session for it
    asio::ip::address remote;
    std::string address;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> request;
    std::size_t fragments = 0;
    std::deque<Packet> queue;  // the front one is being written
    std::size_t queued_bytes = 0;
    bool writing = false;
    bool close_started = false;
    websocket::close_reason close_reason;
};

struct WebSocketDoor::Impl {
    using ConnectionPtr = std::shared_ptr<WebSocketConnection>;

    Impl(WebSocketConfig c, net::LogSink l) : config(std::move(c)), log(std::move(l)), acceptor(io) {}
    ~Impl() {
        // Pending handlers hold their connections: let them finish, aborted.
        beast::error_code ignored;
        acceptor.close(ignored);
        for (auto& [id, c] : connections) beast::get_lowest_layer(c->ws).socket().close(ignored);
        connections.clear();
        io.restart();
        io.poll();
    }

    asio::io_context io;
    WebSocketConfig config;
    net::LogSink log;
    tcp::acceptor acceptor;
    RoomServer* server = nullptr;
    std::unordered_map<PeerId, ConnectionPtr> connections;
    std::vector<PeerId> lost_while_sending;  // told to the room logic on the next poll
    WebSocketStats stats;
    PeerId next_id = 1;
    TimeMs now = 0;
    bool accepting = false;
    TimeMs accept_retry_at = 0;

    PeerId take_id() {
        PeerId id = kWebSocketPeerBit | next_id;
        next_id = next_id + 1 == kWebSocketPeerBit ? 1 : next_id + 1;
        return id;
    }

    ConnectionPtr find(PeerId peer) const {
        auto it = connections.find(peer);
        return it == connections.end() ? nullptr : it->second;
    }

    void start_accept() {
        accepting = true;
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            accepting = false;
            if (ec == asio::error::operation_aborted) return;
            if (ec) {
                accept_retry_at = now + kAcceptRetryMs;
                return;
            }
            adopt(std::move(socket));
            start_accept();
        });
    }

    void adopt(tcp::socket socket) {
        beast::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        socket.set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), ec);
        socket.set_option(tcp::no_delay(true), ec);
        const auto from = remote.address();
        const auto same_address = std::count_if(connections.begin(), connections.end(),
                                                [&](const auto& entry) { return entry.second->remote == from; });
        if (static_cast<std::size_t>(same_address) >= config.max_per_address) {
            ++stats.refused_per_address;
            socket.close(ec);
            return;
        }
        std::vector<ConnectionPtr> upgrading;
        for (auto& [id, c] : connections)
            if (c->state == WebSocketConnection::State::Upgrading) upgrading.push_back(c);
        if (upgrading.size() >= config.max_upgrading) {
            auto oldest = std::min_element(upgrading.begin(), upgrading.end(),
                                           [](const ConnectionPtr& a, const ConnectionPtr& b) {
                                               return a->since < b->since;
                                           });
            ++stats.upgrades_dropped_over_limit;
            drop(*oldest);
        }
        auto c = std::make_shared<WebSocketConnection>(std::move(socket), take_id(), now);
        c->remote = from;
        c->address = from.to_string() + ":" + std::to_string(remote.port());
        connections.emplace(c->id, c);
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
        if (c->state != WebSocketConnection::State::Upgrading) return;
        if (ec) {
            ++stats.refused_not_upgrade;
            return drop(c);
        }
        const auto& request = c->request->get();
        if (!websocket::is_upgrade(request)) {
            ++stats.refused_not_upgrade;
            return refuse_http(c, http::status::upgrade_required, "this port takes WebSocket connections only\n");
        }
        // A browser always names the page's origin; a program names none.
        const auto origin = request.find(http::field::origin);
        if (origin != request.end() &&
            !origin_allowed(std::string_view(origin->value().data(), origin->value().size()))) {
            ++stats.refused_origin;
            return refuse_http(c, http::status::forbidden, "this origin may not connect\n");
        }
        c->ws.read_message_max(net::kMaxClientPacketBytes);
        c->ws.binary(true);
        c->ws.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(http::field::server, "korvalin-server");
        }));
        c->ws.async_accept(request, [this, c](beast::error_code accept_error) { on_upgraded(c, accept_error); });
    }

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
        if (c->state != WebSocketConnection::State::Upgrading) return;
        if (ec) {
            ++stats.refused_not_upgrade;
            return drop(c);
        }
        c->request.reset();
        c->state = WebSocketConnection::State::Open;
        c->known_to_server = true;
        ++stats.sessions_total;
        if (server) server->on_connect(c->id, "ws " + c->address, now);
        if (c->state != WebSocketConnection::State::Gone) read_next(c);
    }

    void read_next(const ConnectionPtr& c) {
        c->ws.async_read_some(c->buffer, net::kMaxClientPacketBytes + 1,
                              [this, c](beast::error_code ec, std::size_t) { on_read(c, ec); });
    }

    void on_read(const ConnectionPtr& c, beast::error_code ec) {
        if (c->state == WebSocketConnection::State::Gone) return;
        if (ec) {
            if (ec == websocket::error::message_too_big) {
                ++stats.refused_oversized;
                return refuse(c, websocket::close_code::too_big, "message too big");
            }
            return end(c);  // the client closed, or the link broke
        }
        if (c->ws.got_text()) {
            ++stats.refused_text;
            return refuse(c, websocket::close_code::bad_payload, "binary messages only");
        }
        if (!c->ws.is_message_done()) {
            if (++c->fragments > config.max_fragments) {
                ++stats.refused_fragment_flood;
                return refuse(c, websocket::close_code::policy_error, "message in too many frames");
            }
            return read_next(c);
        }
        c->fragments = 0;
        if (c->state == WebSocketConnection::State::Open && server) {
            const auto data = c->buffer.cdata();
            server->on_receive(
                c->id, net::kReliableChannel,
                std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data.data()), data.size()), now);
        }
        c->buffer.consume(c->buffer.size());
        if (c->state != WebSocketConnection::State::Gone) read_next(c);
    }

    // The door refuses what a client sent: the room logic forgets the session
    // now, and the client gets a close frame saying why.
    void refuse(const ConnectionPtr& c, websocket::close_code code, const char* why) {
        forget_session(c);
        close_with(c, websocket::close_reason(code, why), false);
    }

    void close_with(const ConnectionPtr& c, websocket::close_reason reason, bool flush_first) {
        if (c->state == WebSocketConnection::State::Gone) return;
        c->state = WebSocketConnection::State::Closing;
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
        if (c->close_started) return;
        c->close_started = true;
        c->ws.async_close(c->close_reason, [this, c](beast::error_code) { end(c); });
    }

    void forget_session(const ConnectionPtr& c) {
        if (!c->known_to_server) return;
        c->known_to_server = false;
        if (server) server->on_disconnect(c->id, now);
    }

    // The connection is over: the room logic hears of it once.
    void end(const ConnectionPtr& c) {
        if (c->state == WebSocketConnection::State::Gone) return;
        drop(c);
        forget_session(c);
    }

    // Closes the socket at once; handlers still pending see Gone and stop.
    void drop(const ConnectionPtr& c) {
        c->state = WebSocketConnection::State::Gone;
        beast::error_code ignored;
        beast::get_lowest_layer(c->ws).socket().close(ignored);
        connections.erase(c->id);
        c->queue.clear();
        c->queued_bytes = 0;
    }

    void enqueue(const ConnectionPtr& c, Delivery delivery, const Packet& packet) {
        if (c->state != WebSocketConnection::State::Open) return;
        if (delivery == Delivery::Unreliable && c->queued_bytes >= config.unreliable_queue_bytes) {
            ++stats.unreliable_dropped;
            return;
        }
        if (c->queued_bytes + packet->size() > config.max_queued_bytes) {
            // A reader this far behind is cut off rather than buffered for.
            ++stats.slow_readers;
            if (c->known_to_server) {
                c->known_to_server = false;
                lost_while_sending.push_back(c->id);
            }
            drop(c);
            return;
        }
        c->queue.push_back(packet);
        c->queued_bytes += packet->size();
        if (!c->writing) write_next(c);
    }

    void write_next(const ConnectionPtr& c) {
        c->writing = true;
        const Packet& packet = c->queue.front();
        c->ws.async_write(asio::buffer(*packet), [this, c](beast::error_code ec, std::size_t) { on_written(c, ec); });
    }

    void on_written(const ConnectionPtr& c, beast::error_code ec) {
        c->writing = false;
        if (c->state == WebSocketConnection::State::Gone) return;
        if (ec) return end(c);
        c->queued_bytes -= c->queue.front()->size();
        c->queue.pop_front();
        if (!c->queue.empty()) return write_next(c);
        if (c->state == WebSocketConnection::State::Closing) start_close(c);
    }

    void sweep() {
        std::vector<ConnectionPtr> overdue;
        for (auto& [id, c] : connections) {
            const bool upgrading = c->state == WebSocketConnection::State::Upgrading;
            // A close the room logic asked for is bounded by its own grace time.
            const bool refused_closing = c->state == WebSocketConnection::State::Closing && !c->known_to_server;
            if ((upgrading || refused_closing) && now - c->since >= config.upgrade_timeout_ms) overdue.push_back(c);
        }
        for (auto& c : overdue) {
            if (c->state == WebSocketConnection::State::Upgrading) ++stats.upgrade_timeouts;
            drop(c);
        }
    }
};

std::unique_ptr<WebSocketDoor> WebSocketDoor::open(const std::string& bind_address, const WebSocketConfig& config,
                                                   net::LogSink log, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<WebSocketDoor> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    auto impl = std::make_unique<Impl>(config, std::move(log));
    beast::error_code ec;
    const auto address = asio::ip::make_address(bind_address, ec);
    if (ec) return fail("the WebSocket door needs a numeric bind address, not '" + bind_address + "'");
    const tcp::endpoint endpoint(address, config.port);
    const std::string where = bind_address + ":" + std::to_string(config.port);
    impl->acceptor.open(endpoint.protocol(), ec);
    if (!ec) impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl->acceptor.bind(endpoint, ec);
    if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("cannot listen for WebSocket connections on " + where + " (" + ec.message() + ")");
    impl->start_accept();
    return std::unique_ptr<WebSocketDoor>(new WebSocketDoor(std::move(impl)));
}

WebSocketDoor::WebSocketDoor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebSocketDoor::~WebSocketDoor() = default;

void WebSocketDoor::attach(RoomServer& server) { impl_->server = &server; }

std::uint16_t WebSocketDoor::port() const {
    beast::error_code ec;
    const auto endpoint = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

std::size_t WebSocketDoor::poll(TimeMs now) {
    Impl& d = *impl_;
    d.now = now;
    if (!d.accepting && now >= d.accept_retry_at) d.start_accept();
    const std::size_t handled = d.io.poll();
    std::vector<PeerId> lost;
    lost.swap(d.lost_while_sending);
    if (d.server)
        for (PeerId peer : lost) d.server->on_disconnect(peer, now);
    d.sweep();
    d.stats.upgrading = static_cast<std::uint64_t>(
        std::count_if(d.connections.begin(), d.connections.end(),
                      [](const auto& entry) { return entry.second->state == WebSocketConnection::State::Upgrading; }));
    return handled + lost.size();
}

const WebSocketStats& WebSocketDoor::stats() const { return impl_->stats; }

void WebSocketDoor::send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) {
    const PeerId one[] = {peer};
    send_to_many(one, delivery, packet);
}

void WebSocketDoor::send_to_many(std::span<const PeerId> peers, Delivery delivery,
                                 std::span<const std::uint8_t> packet) {
    Packet shared;
    for (PeerId peer : peers) {
        auto c = impl_->find(peer);
        if (!c) continue;
        if (!shared) shared = std::make_shared<const std::vector<std::uint8_t>>(packet.begin(), packet.end());
        impl_->enqueue(c, delivery, shared);
    }
}

void WebSocketDoor::disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) {
    auto c = impl_->find(peer);
    if (!c || c->state != WebSocketConnection::State::Open) return;
    const auto code = static_cast<std::uint16_t>(kReasonCloseCodeBase + static_cast<std::uint32_t>(reason));
    const std::string_view text = net::to_text(reason);
    websocket::close_reason close(code);
    close.reason.assign(text.data(), text.size());
    impl_->close_with(c, std::move(close), flush_first);
}

void WebSocketDoor::reset(PeerId peer) {
    auto c = impl_->find(peer);
    if (!c) return;
    c->known_to_server = false;
    impl_->drop(c);
}

Outbox& SplitOutbox::of(PeerId peer) const { return is_websocket_peer(peer) && websocket_ ? *websocket_ : enet_; }

void SplitOutbox::send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) {
    of(peer).send(peer, delivery, packet);
}

void SplitOutbox::send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) {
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
