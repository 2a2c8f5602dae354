// The WebSocket transport of the browser game, on Emscripten's WebSocket
// API. The browser calls back between frames, on the page's one thread; the
// callbacks only queue what happened, and service() reports it in order.
#include <emscripten/websocket.h>

#include <emscripten.h>

#include <memory>
#include <vector>

#include "platform/net/net_basics.h"
#include "platform/net/transport_room_client.h"
#include "platform/net/websocket/close_codes.h"
#include "platform/net/websocket/link_reports.h"
#include "platform/net/websocket/websocket_room_client.h"

namespace korvalin::net {
namespace {

// One socket and what it reported. The browser's callbacks get a pointer to
// it; they are unhooked (emscripten_websocket_delete) before it goes.
struct Link {
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    std::int64_t deadline_ms = 0;  // of the connection attempt
    LinkReports reports;
};

EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* data) {
    static_cast<Link*>(data)->reports.opened();
    return EM_TRUE;
}

EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* event, void* data) {
    auto* link = static_cast<Link*>(data);
    // The service sends binary messages only: a text one is not a packet.
    if (event->isText) link->reports.failed(DisconnectReason::MalformedPacket);
    else link->reports.received(std::vector<std::uint8_t>(event->data, event->data + event->numBytes));
    return EM_TRUE;
}

EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* event, void* data) {
    auto* link = static_cast<Link*>(data);
    // A socket that never opened closes with 1006 too: nothing answered.
    link->reports.failed(link->reports.up() ? reason_of_close_code(event->code) : DisconnectReason::ConnectFailed);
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
        // A page served over https may only open wss:// (the door's TLS).
        const bool tls = emscripten_run_script_int("location.protocol === 'https:' ? 1 : 0") == 1;
        const std::string url = websocket_url(host, port, tls);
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
        if (link_ && !link_->reports.up() && steady_milliseconds() > link_->deadline_ms)
            link_->reports.failed(DisconnectReason::ConnectFailed);
        deliver_reports(link_, events, [this] { release(); });
    }

    void send(Delivery, std::span<const std::uint8_t> packet) override {
        // One ordered stream: what is sent unreliably goes the same way.
        if (!link_ || !link_->reports.up() || link_->reports.down()) return;
        emscripten_websocket_send_binary(link_->socket, const_cast<std::uint8_t*>(packet.data()),
                                         static_cast<std::uint32_t>(packet.size()));
    }

    // The browser sends each message as it is given.
    void flush() override {}

    void close(DisconnectReason reason) override {
        if (link_ && link_->reports.up() && !link_->reports.down())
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
