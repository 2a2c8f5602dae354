// The WebSocket transport of native programs, on Boost.Beast (already the
// service's WebSocket library). Everything is asynchronous on an io_context
// of its own that service() and flush() poll, so nothing blocks the frame
// and no handler runs outside those calls.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "platform/net/transport_room_client.h"
#include "platform/net/websocket/close_codes.h"
#include "platform/net/websocket/link_reports.h"
#include "platform/net/websocket/websocket_room_client.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// One connection attempt and, once upgraded, its link. Handlers hold it;
// once the transport lets go of it (`dropped`) they do nothing more.
struct Link {
    explicit Link(asio::io_context& io) : resolver(io), ws(io) {}

    void fail(DisconnectReason reason) {
        if (!dropped) reports.failed(reason);
    }

    tcp::resolver resolver;
    std::string host_header;  // "host:port", as the upgrade request names it
    TransportTimeouts timeouts;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::deque<std::vector<std::uint8_t>> outgoing;  // the front one is being written
    bool writing = false;
    bool dropped = false;
    bool closed = false;  // the close handshake of a link let go of is over
    LinkReports reports;
};

class BeastWebSocketTransport final : public ClientTransport {
public:
    ~BeastWebSocketTransport() override {
        close(DisconnectReason::ClientLeft);
        // A moment for the close frames to go out; on a dead link the
        // handshake timeout ends them, but nobody waits that long here.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (!closing_.empty() && std::chrono::steady_clock::now() < until) {
            io_.restart();
            io_.run_for(std::chrono::milliseconds(10));
            forget_closed();
        }
    }

    bool open(const std::string& host, std::uint16_t port, const TransportTimeouts& timeouts,
              std::string* error) override {
        drop();
        if (host.empty()) {
            *error = "no room service address given";
            return false;
        }
        link_ = std::make_shared<Link>(io_);
        link_->host_header = host + ":" + std::to_string(port);
        link_->timeouts = timeouts;
        auto link = link_;
        link->resolver.async_resolve(host, std::to_string(port),
                                     [link](beast::error_code ec, tcp::resolver::results_type results) {
                                         if (link->dropped) return;
                                         if (ec) return link->fail(DisconnectReason::ConnectFailed);
                                         connect(link, results);
                                     });
        return true;
    }

    void service(TransportEvents& events) override {
        run_ready_handlers();  // the links let go of finish their close here too
        deliver_reports(link_, events, [this] { drop(); });
    }

    void send(Delivery, std::span<const std::uint8_t> packet) override {
        // One ordered stream: what is sent unreliably goes the same way.
        if (!link_ || !link_->reports.up() || link_->reports.down()) return;
        link_->outgoing.emplace_back(packet.begin(), packet.end());
        write_next(link_);
    }

    void flush() override { run_ready_handlers(); }

    void close(DisconnectReason reason) override {
        if (link_ && link_->reports.up() && !link_->reports.down()) {
            // Says why in a close frame; the close handshake goes on in the
            // background (within the handshake timeout) while nothing more
            // is reported from this link.
            auto link = std::move(link_);
            link->dropped = true;
            websocket::close_reason why;
            why.code = close_code_for(reason);
            why.reason = std::string(to_text(reason));
            link->ws.async_close(why, [link](beast::error_code) { link->closed = true; });
            closing_.push_back(std::move(link));
        }
        drop();
    }

    bool is_open() const override { return link_ != nullptr; }

private:
    static void connect(const std::shared_ptr<Link>& link, const tcp::resolver::results_type& addresses) {
        beast::get_lowest_layer(link->ws).expires_after(std::chrono::milliseconds(link->timeouts.connect_ms));
        beast::get_lowest_layer(link->ws).async_connect(addresses, [link](beast::error_code ec, const tcp::endpoint&) {
            if (link->dropped) return;
            if (ec) return link->fail(DisconnectReason::ConnectFailed);
            upgrade(link);
        });
    }

    static void upgrade(const std::shared_ptr<Link>& link) {
        auto& stream = beast::get_lowest_layer(link->ws);
        stream.expires_never();
        // As browsers do for WebSocket: small messages go out at once.
        beast::error_code ignored;
        stream.socket().set_option(tcp::no_delay(true), ignored);
        websocket::stream_base::timeout limits;
        limits.handshake_timeout = std::chrono::milliseconds(link->timeouts.connect_ms);  // the upgrade, and the close
        // Once open, Beast pings a quiet link and gives it up when nothing
        // comes back within the link timeout.
        limits.idle_timeout = std::chrono::milliseconds(link->timeouts.link_max_ms);
        limits.keep_alive_pings = true;
        link->ws.set_option(limits);
        link->ws.binary(true);
        link->ws.read_message_max(kMaxServerPacketBytes);
        link->ws.async_handshake(link->host_header, "/", [link](beast::error_code ec) {
            if (link->dropped) return;
            if (ec) return link->fail(DisconnectReason::ConnectFailed);
            link->reports.opened();
            read_next(link);
            write_next(link);
        });
    }

    static void read_next(const std::shared_ptr<Link>& link) {
        link->ws.async_read(link->buffer, [link](beast::error_code ec, std::size_t) {
            if (link->dropped) return;
            if (ec) {
                // The service's close frame says why; anything else is a link lost.
                const int code = ec == websocket::error::closed ? link->ws.reason().code : 0;
                return link->fail(reason_of_close_code(code));
            }
            const auto data = link->buffer.cdata();
            const auto* bytes = static_cast<const std::uint8_t*>(data.data());
            link->reports.received(std::vector<std::uint8_t>(bytes, bytes + data.size()));
            link->buffer.consume(link->buffer.size());
            read_next(link);
        });
    }

    static void write_next(const std::shared_ptr<Link>& link) {
        if (link->writing || link->outgoing.empty() || !link->reports.up()) return;
        link->writing = true;
        link->ws.async_write(asio::buffer(link->outgoing.front()), [link](beast::error_code ec, std::size_t) {
            link->writing = false;
            if (link->dropped) return;
            if (ec) return link->fail(DisconnectReason::ConnectionTimedOut);
            link->outgoing.pop_front();
            write_next(link);
        });
    }

    void run_ready_handlers() {
        io_.restart();
        io_.poll();
        forget_closed();
    }

    void forget_closed() {
        std::erase_if(closing_, [](const std::shared_ptr<Link>& link) { return link->closed; });
    }

    // Lets go of the link: its socket closes, its pending handlers are
    // aborted and find it dropped.
    void drop() {
        if (!link_) return;
        link_->dropped = true;
        beast::error_code ignored;
        link_->resolver.cancel();
        beast::get_lowest_layer(link_->ws).socket().close(ignored);
        link_.reset();
        // The aborted handlers run now and let go of what they hold.
        run_ready_handlers();
    }

    asio::io_context io_;
    std::shared_ptr<Link> link_;
    std::vector<std::shared_ptr<Link>> closing_;  // let go of, saying goodbye
};

}  // namespace

std::unique_ptr<ClientTransport> make_websocket_transport() { return std::make_unique<BeastWebSocketTransport>(); }

std::unique_ptr<RoomClient> make_websocket_room_client(ClientSettings settings) {
    settings.embedded_service = {};
    return std::make_unique<TransportRoomClient>(std::move(settings), make_websocket_transport());
}

}  // namespace korvalin::net
