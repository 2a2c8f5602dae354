// The WebSocket door over TLS (wss://) on loopback, with a certificate made
// for the test: a wss client that trusts only that certificate plays with an
// ENet client; a plain ws:// client at the door is refused and counted; and
// a door whose certificate or key is missing, unreadable or mismatched does
// not open, saying why.
#include <gtest/gtest.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "server/room_service.h"
#include "support/scratch_saves.h"
#include "tls_test_files.h"
#include "ws_test_client.h"

namespace korvalin::net::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

// A wss client that trusts one certificate: the handshake fails unless the
// server shows exactly that one.
class WssTestClient {
public:
    // Connects, then does the TLS handshake, then the WebSocket one, each only if the step before
    // succeeded. A failure does not throw; it leaves upgraded() false and starts no reads.
    WssTestClient(std::uint16_t port, const std::filesystem::path& trusted)
        : context_(asio::ssl::context::tls_client), ws_(io_, context_) {
        context_.load_verify_file(trusted.string());
        // The peer check has to be asked for: without it the client would accept any certificate
        // and the trusted file would have no effect.
        context_.set_verify_mode(asio::ssl::verify_peer);
        auto& tcp = beast::get_lowest_layer(ws_);
        // The stream's timer acts on asynchronous operations only, which is one reason every step
        // goes through wait_for. It is switched off again below, or the standing read would fail
        // after five seconds.
        tcp.expires_after(std::chrono::seconds(5));
        beast::error_code ec;
        wait_for([&](auto done) { tcp.async_connect({asio::ip::make_address("127.0.0.1"), port}, done); }, ec);
        if (!ec)
            wait_for([&](auto done) { ws_.next_layer().async_handshake(asio::ssl::stream_base::client, done); }, ec);
        if (!ec) wait_for([&](auto done) { ws_.async_handshake("127.0.0.1", "/", done); }, ec);
        tcp.expires_never();
        upgraded_ = !ec;
        ws_.binary(true);
        if (upgraded_) read_next();
    }

    bool upgraded() const { return upgraded_; }
    std::vector<wire::ServerMessage> received;
    template <class T>
    const T* last() const {
        return last_received<T>(received);
    }
    void poll() { io_.poll(); }
    // Incoming messages may be handled while the write is waited for, so `received` can grow
    // during a send as well as during poll().
    bool send(const wire::ClientMessage& message) {
        const auto bytes = wire::encode(message);
        beast::error_code ec;
        wait_for([&](auto done) { ws_.async_write(asio::buffer(bytes), done); }, ec);
        return !ec;
    }

private:
    // Starts one operation and runs the client's handlers until it is done (at most 5 s).
    template <class Start>
    void wait_for(Start start, beast::error_code& ec) {
        bool finished = false;
        // Stands unless the handler runs, so a step that outlasts the deadline reaches the caller
        // as a failure.
        ec = asio::error::timed_out;
        // The trailing pack takes the byte count that a write passes and a connect or handshake
        // does not, so one handler fits all.
        start([&](beast::error_code result, auto&&...) {
            ec = result;
            finished = true;
        });
        // An io_context that has run out of work stays stopped, and run_one_for would return at
        // once without this.
        io_.restart();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!finished && std::chrono::steady_clock::now() < deadline) io_.run_one_for(std::chrono::milliseconds(50));
    }
    void read_next() {
        // Each finished read starts the next, so one read is pending as long as the connection
        // lives; an error ends the chain. The handler captures `this`, so the client must stay
        // where it was built.
        ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
            if (ec) return;
            take_server_message(buffer_, received);
            read_next();
        });
    }

    // ws_ is built from io_ and context_, so both must be declared before it; they are then also
    // destroyed after it.
    asio::io_context io_;
    asio::ssl::context context_;
    beast::websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws_;
    beast::flat_buffer buffer_;
    bool upgraded_ = false;
};

server::ServerConfig tls_config(const TlsFiles& files) {
    server::ServerConfig config = test_config();
    config.websocket.enabled = true;
    config.websocket.port = 0;
    config.websocket.cert_file = files.cert.string();
    config.websocket.key_file = files.key.string();
    return config;
}

TEST(WebSocketTls, AWssClientPlaysWithAnEnetClientAndAPlainOneIsTurnedAway) {
    test::ScratchSaves folder("korvalin-wss");
    const TlsFiles files = write_self_signed(folder.path(), "door");
    LoopbackServer server(tls_config(files));

    // The door's own certificate serves as the trusted one: being self-signed, it is its own
    // issuer.
    WssTestClient browser(server.ws_port(), files.cert);
    ASSERT_TRUE(browser.upgraded());
    TestClient desktop(server.port());
    desktop.client.connect("0.1");
    auto poll = [&] {
        browser.poll();
        desktop.client.poll();
    };
    ASSERT_TRUE(browser.send(wire::Hello{"0.1"}));
    // Creating the room makes the browser actor 1 and the ENet client, joining later, actor 2. The
    // sender checks below rely on that.
    ASSERT_TRUE(browser.send(wire::CreateRoom{"Sicher", {2, true, true}}));
    ASSERT_TRUE(pump_until(poll, [&] { return browser.last<wire::RoomJoined>() && desktop.reports.connected == 1; }));
    desktop.client.join_room("Sicher");
    // Messages wait until both sides know of each other, so neither is sent to a room the other
    // has not entered.
    ASSERT_TRUE(pump_until(poll, [&] { return desktop.client.in_room() && browser.last<wire::PlayerJoined>(); }));

    const std::vector<std::uint8_t> payload{1, 2, 3};
    ASSERT_TRUE(browser.send(wire::Match{1, 0, 0, 1, payload}));
    ASSERT_TRUE(desktop.client.send_message(1, payload, Delivery::Reliable));
    ASSERT_TRUE(pump_until(poll, [&] { return !desktop.reports.messages.empty() && browser.last<wire::Match>(); }));
    EXPECT_EQ(desktop.reports.messages[0].sender, 1);
    EXPECT_EQ(desktop.reports.messages[0].payload, payload);
    EXPECT_EQ(browser.last<wire::Match>()->from, 2);

    // A plain ws:// client at a wss:// door gets no upgrade; the players go on.
    WsTestClient plain(server.ws_port());
    // The plain client sends its HTTP request where the door expects a TLS handshake, so the
    // constructor returns with the upgrade failed.
    EXPECT_FALSE(plain.upgraded());
    ASSERT_TRUE(pump_until(poll, [&] { return server.stats().websocket.refused_tls == 1; }));
    // Addressed to actor 2 alone this time. It is the second message the ENet client receives,
    // hence the size of 2 below.
    ASSERT_TRUE(browser.send(wire::Match{1, 2, 0, 1, payload}));
    ASSERT_TRUE(pump_until(poll, [&] { return desktop.reports.messages.size() == 2; }));
    // Two sessions are the browser and the desktop client; the plain one never became a session.
    EXPECT_EQ(server.stats().sessions, 2u);
}

TEST(WebSocketTls, ADoorWithABadCertificateOrKeyDoesNotOpenAndSaysWhy) {
    test::ScratchSaves folder("korvalin-wss-bad");
    const TlsFiles good = write_self_signed(folder.path(), "good");
    const TlsFiles other = write_self_signed(folder.path(), "other");
    // Only the key is behind the passphrase, so in its case below the key file is the one that
    // must be named.
    const TlsFiles locked = write_self_signed(folder.path(), "locked", "a passphrase");
    const auto not_pem = folder.path() / "not-pem.txt";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // any door reads it.
    std::ofstream(not_pem) << "this is no certificate\n";
    // Only a path; no file is ever created there.
    const auto missing = folder.path() / "missing.pem";
    struct Case {
        const char* name;
        std::filesystem::path cert, key;
        // A fragment that the error must contain. It differs enough between the cases to show that
        // the door failed for the expected reason and not for some other one.
        const char* says;
        std::filesystem::path named;  // the file the message must name
    };
    const Case cases[] = {
        {"missing certificate", missing, good.key, "cannot read the WebSocket TLS certificate", missing},
        {"missing key", good.cert, missing, "cannot read the WebSocket TLS key", missing},
        {"certificate not PEM", not_pem, good.key, "holds no PEM certificate", not_pem},
        {"key not PEM", good.cert, not_pem, "holds no PEM private key", not_pem},
        {"key behind a passphrase", locked.cert, locked.key, "holds no PEM private key without a passphrase",
         locked.key},
        {"key of another certificate", good.cert, other.key, "does not belong to the certificate", other.key},
        {"certificate without its key", good.cert, "", "needs its private key", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server::ServerConfig config = test_config();
        config.websocket.enabled = true;
        config.websocket.cert_file = c.cert.string();
        config.websocket.key_file = c.key.string();
        std::string error;
        // A failed start returns nothing and puts the reason in `error`, which is new for each
        // case so that no earlier text can satisfy the checks.
        auto service = server::RoomServiceThread::start(config, nullptr, &error);
        EXPECT_FALSE(service);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.named.string()), std::string::npos) << error;
    }
    // The good pair opens.
    std::string error;
    // Shows that the failures above came from the files and not from the rest of the
    // configuration. The service is a temporary and ends with the statement.
    EXPECT_TRUE(server::RoomServiceThread::start(tls_config(good), nullptr, &error)) << error;
}

}  // namespace
}  // namespace korvalin::net::testing
