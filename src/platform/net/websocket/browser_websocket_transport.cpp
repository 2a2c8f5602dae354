// The WebSocket transport of the browser game, on Emscripten's WebSocket
// API. The browser calls back between frames, on the page's one thread; the
// callbacks only queue what happened, and service() reports it in order.
#include <emscripten/websocket.h>

#include <deque>
#include <memory>
#include <vector>

#include "platform/net/net_basics.h"
#include "platform/net/transport_room_client.h"
#include "platform/net/websocket/close_codes.h"
#include "platform/net/websocket/websocket_room_client.h"

namespace korvalin::net {
namespace {

// One socket and what it reported. The browser's callbacks get a pointer to
// it; they are unhooked (emscripten_websocket_delete) before it goes.
struct Link {
    struct Event {
        enum class Kind { Up, Packet, Down } kind;
        std::vector<std::uint8_t> bytes;
        DisconnectReason reason = DisconnectReason::ConnectionTimedOut;
    };

    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    bool up = false;
    bool down = false;
    std::int64_t deadline_ms = 0;  // of the connection attempt
    std::deque<Event> events;

    void fail(DisconnectReason reason) {
        if (down) return;
        down = true;
        events.push_back({Event::Kind::Down, {}, reason});
    }
};

EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* data) {
    auto* link = static_cast<Link*>(data);
    if (!link->down) {
        link->up = true;
        link->events.push_back({Link::Event::Kind::Up, {}, DisconnectReason::None});
    }
    return EM_TRUE;
}

EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* event, void* data) {
    auto* link = static_cast<Link*>(data);
    if (link->down) return EM_TRUE;
    // The service sends binary messages only: a text one is not a packet.
    if (event->isText) {
        link->fail(DisconnectReason::MalformedPacket);
        return EM_TRUE;
    }
    link->events.push_back({Link::Event::Kind::Packet,
                            std::vector<std::uint8_t>(event->data, event->data + event->numBytes),
                            DisconnectReason::None});
    return EM_TRUE;
}

EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* event, void* data) {
    auto* link = static_cast<Link*>(data);
    // A socket that never opened closes with 1006 too: nothing answered.
    link->fail(link->up ? reason_of_close_code(event->code) : DisconnectReason::ConnectFailed);
    return EM_TRUE;
}

// An error is always followed by a close, which says the rest.
EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void*) { return EM_TRUE; }

class BrowserWebSocketTransport final : public ClientTransport {
public:
    ~BrowserWebSocketTransport() override { close(DisconnectReason::ClientLeft); }

    bool open(const std::string& host, std::uint16_t port, const TransportTimeouts& timeouts,
              std::string* error) override {
        release();
        if (!emscripten_websocket_is_supported()) {
            *error = "this browser has no WebSocket";
            return false;
        }
        const std::string url = websocket_url(host, port);
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.protocols = nullptr;
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) {
            *error = "cannot open a WebSocket to " + url;
            return false;
        }
        link_ = std::make_unique<Link>();
        link_->socket = socket;
        link_->deadline_ms = steady_milliseconds() + timeouts.connect_ms;
        emscripten_websocket_set_onopen_callback(socket, link_.get(), on_open);
        emscripten_websocket_set_onmessage_callback(socket, link_.get(), on_message);
        emscripten_websocket_set_onclose_callback(socket, link_.get(), on_close);
        emscripten_websocket_set_onerror_callback(socket, link_.get(), on_error);
        return true;
    }

    void service(TransportEvents& events) override {
        if (link_ && !link_->up && steady_milliseconds() > link_->deadline_ms)
            link_->fail(DisconnectReason::ConnectFailed);
        while (link_ && !link_->events.empty()) {
            Link::Event event = std::move(link_->events.front());
            link_->events.pop_front();
            switch (event.kind) {
                case Link::Event::Kind::Up: events.transport_up(); break;
                case Link::Event::Kind::Packet:
                    if (!events.transport_packet(event.bytes, Delivery::Reliable)) return;  // closed by the client
                    break;
                case Link::Event::Kind::Down: {
                    const bool was_up = link_->up;
                    release();
                    // The client may open this transport again from the report.
                    events.transport_down(event.reason, was_up);
                    return;
                }
            }
        }
    }

    void send(Delivery, std::span<const std::uint8_t> packet) override {
        // One ordered stream: what is sent unreliably goes the same way.
        if (!link_ || !link_->up || link_->down) return;
        emscripten_websocket_send_binary(link_->socket, const_cast<std::uint8_t*>(packet.data()),
                                         static_cast<std::uint32_t>(packet.size()));
    }

    // The browser sends each message as it is given.
    void flush() override {}

    void close(DisconnectReason reason) override {
        if (link_ && link_->up && !link_->down)
            emscripten_websocket_close(link_->socket, close_code_for(reason), std::string(to_text(reason)).c_str());
        release();
    }

    bool is_open() const override { return link_ != nullptr; }

private:
    void release() {
        if (!link_) return;
        // Closes the socket (nothing happens when it is closing already) and
        // unhooks the callbacks; the close goes on in the background.
        emscripten_websocket_close(link_->socket, 1000, "");
        emscripten_websocket_delete(link_->socket);
        link_.reset();
    }

    std::unique_ptr<Link> link_;
};

}  // namespace

std::unique_ptr<ClientTransport> make_websocket_transport() { return std::make_unique<BrowserWebSocketTransport>(); }

std::unique_ptr<RoomClient> make_websocket_room_client(ClientSettings settings) {
    settings.embedded_service = {};
    return std::make_unique<TransportRoomClient>(std::move(settings), make_websocket_transport());
}

}  // namespace korvalin::net
