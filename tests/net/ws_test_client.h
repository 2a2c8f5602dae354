#pragma once
// A WebSocket client for the network tests: it upgrades on loopback, sends
// wire messages (or any frames a test wants) and collects what comes back
// when polled. Reads run on its own io_context, polled like the ENet clients.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/wire/codec.h"

namespace korvalin::net::testing {

// Takes the message read into `buffer` off it, keeping it in `received` when it decodes.
inline void take_server_message(boost::beast::flat_buffer& buffer, std::vector<wire::ServerMessage>& received) {
    const auto data = buffer.cdata();
    auto decoded = wire::decode_server(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data.data()),
                                                                     data.size()));
    if (decoded) received.push_back(*decoded.message);
    buffer.consume(buffer.size());
}

// The last message of type T among those received; null when none came.
template <class T>
const T* last_received(const std::vector<wire::ServerMessage>& received) {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
        if (const T* m = std::get_if<T>(&*it)) return m;
    return nullptr;
}

struct WsClientOptions {
    std::optional<std::string> origin;  // none: the client sends no Origin header
    int receive_buffer_bytes = 0;       // 0: the kernel's default
    bool reads = true;                  // false: a reader that never reads
};

class WsTestClient {
public:
    explicit WsTestClient(std::uint16_t port, WsClientOptions options = {}) : ws_(io_), options_(options) {
        namespace asio = boost::asio;
        auto& socket = boost::beast::get_lowest_layer(ws_).socket();
        socket.open(asio::ip::tcp::v4());
        if (options.receive_buffer_bytes > 0)
            socket.set_option(asio::socket_base::receive_buffer_size(options.receive_buffer_bytes));
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        // As browsers do for WebSocket: small messages go out at once.
        socket.set_option(asio::ip::tcp::no_delay(true));
        boost::beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(5));
        if (options.origin)
            ws_.set_option(boost::beast::websocket::stream_base::decorator(
                [origin = *options.origin](boost::beast::websocket::request_type& request) {
                    request.set(boost::beast::http::field::origin, origin);
                }));
        boost::beast::websocket::response_type response;
        boost::beast::error_code ec;
        ws_.handshake(response, "127.0.0.1", "/", ec);
        boost::beast::get_lowest_layer(ws_).expires_never();
        upgraded_ = !ec;
        ws_.binary(true);
        ws_.read_message_max(1 << 20);
        if (upgraded_ && options.reads) read_next();
    }

    bool upgraded() const { return upgraded_; }
    bool closed() const { return closed_; }
    // The close code the server sent, if it sent one.
    int close_code() const { return close_code_; }
    std::vector<wire::ServerMessage> received;

    void poll() { io_.poll(); }
    void send(const wire::ClientMessage& message) { send_bytes(wire::encode(message)); }
    bool send_bytes(const std::vector<std::uint8_t>& bytes) {
        boost::beast::error_code ec;
        ws_.binary(true);
        ws_.write(boost::asio::buffer(bytes), ec);
        return !ec;
    }
    bool send_text(const std::string& text) {
        boost::beast::error_code ec;
        ws_.text(true);
        ws_.write(boost::asio::buffer(text), ec);
        ws_.binary(true);
        return !ec;
    }
    // One binary message in `frames` frames of about equal size.
    bool send_fragmented(const std::vector<std::uint8_t>& bytes, std::size_t frames) {
        boost::beast::error_code ec;
        ws_.binary(true);
        const std::size_t step = (bytes.size() + frames - 1) / frames;
        for (std::size_t at = 0; at < bytes.size() && !ec; at += step) {
            const std::size_t n = std::min(step, bytes.size() - at);
            ws_.write_some(at + n == bytes.size(), boost::asio::buffer(bytes.data() + at, n), ec);
        }
        return !ec;
    }
    template <class T>
    const T* last() const {
        return last_received<T>(received);
    }

private:
    void read_next() {
        ws_.async_read(buffer_, [this](boost::beast::error_code ec, std::size_t) {
            if (ec) {
                closed_ = true;
                close_code_ = ws_.reason().code;
                return;
            }
            take_server_message(buffer_, received);
            read_next();
        });
    }

    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    WsClientOptions options_;
    boost::beast::flat_buffer buffer_;
    bool upgraded_ = false;
    bool closed_ = false;
    int close_code_ = 0;
};

}  // namespace korvalin::net::testing
