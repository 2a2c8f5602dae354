/*
 * Gives a test both ends of a connection. LoopbackServer starts the service and reports the port
 * it got, which TestClient or RawClient then takes. TestClient drives the game's own client and
 * gathers its callbacks in a Recorder, while RawClient works on ENet directly and keeps the
 * decoded replies in received. Connecting and replying take time, so a test passes pump_until a
 * function that polls its clients and a condition on what they have recorded.
 */
#pragma once
// Helpers for the network tests: a real room service on a free loopback
// port, clients that record their reports, a raw ENet client that sends
// whatever bytes a test wants, and a bounded wait that polls them all.
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/enet_room_client.h"
#include "platform/net/room_listener.h"
#include "platform/net/transport/enet_library.h"
#include "platform/net/wire/codec.h"
#include "server/room_service.h"

namespace korvalin::net::testing {

// Every report, kept in order of arrival.
class Recorder : public RoomListener {
public:
    int connected = 0;
    int lobby_joined = 0;
    int rooms_joined = 0;
    int rooms_left = 0;
    // One whole list per update, so back() is the newest and size() counts the updates.
    std::vector<std::vector<RoomInfo>> room_lists;
    std::vector<Player> entered;
    std::vector<Player> left;
    std::vector<Player> renamed;
    std::vector<int> master_switches;
    std::vector<Refusal> refusals;
    std::vector<MatchMessage> messages;
    std::vector<std::pair<std::string, int>> scene_loads;
    std::vector<NetworkObject> instantiated;
    std::vector<ObjectId> destroyed;
    // Each pair is the object and the owner reported for it.
    std::vector<std::pair<ObjectId, int>> ownership;
    std::vector<DisconnectReason> lost;

    void on_connected_to_master() override { ++connected; }
    void on_joined_lobby() override { ++lobby_joined; }
    // Stores a copy, so earlier lists stay available for comparison after later updates.
    void on_room_list_update(const std::vector<RoomInfo>& rooms) override { room_lists.push_back(rooms); }
    void on_joined_room() override { ++rooms_joined; }
    void on_left_room() override { ++rooms_left; }
    void on_player_entered(const Player& p) override { entered.push_back(p); }
    void on_player_left(const Player& p) override { left.push_back(p); }
    void on_nickname_changed(const Player& p) override { renamed.push_back(p); }
    void on_master_client_switched(int actor) override { master_switches.push_back(actor); }
    void on_refused(const Refusal& r) override { refusals.push_back(r); }
    void on_match_message(const MatchMessage& m) override { messages.push_back(m); }
    void on_scene_load_requested(const std::string& scene, int by) override { scene_loads.emplace_back(scene, by); }
    void on_object_instantiated(const NetworkObject& o) override { instantiated.push_back(o); }
    void on_object_destroyed(ObjectId o) override { destroyed.push_back(o); }
    void on_ownership_changed(ObjectId o, int owner) override { ownership.emplace_back(o, owner); }
    void on_connection_lost(DisconnectReason reason) override { lost.push_back(reason); }
};

// A config for tests: loopback, any free port, quick room lists.
inline server::ServerConfig test_config() {
    server::ServerConfig config;
    config.bind_address = "127.0.0.1";
    // Port 0 lets the system pick, so tests running side by side don't collide; the real number
    // comes from LoopbackServer::port().
    config.port = 0;
    // At 50 ms, about 100 list intervals fit into pump_until's default bound of 5000 ms.
    config.room_list_interval_ms = 50;
    return config;
}

// The room service on its own thread, for one test.
class LoopbackServer {
public:
    explicit LoopbackServer(server::ServerConfig config = test_config()) {
        std::string error;
        service_ = server::RoomServiceThread::start(
            config,
            [this](LogSeverity, std::string_view text) {
                // The callback can run on the service's thread while the test reads the log, so
                // both sides take the mutex.
                std::lock_guard lock(mutex_);
                log_.emplace_back(text);
            },
            &error);
        // A null service means the start failed; throwing here keeps port() and stats() from ever
        // dereferencing null.
        if (!service_) throw std::runtime_error("room service did not start: " + error);
    }
    std::uint16_t port() const { return service_->port(); }
    std::uint16_t ws_port() const { return service_->ws_port(); }
    // Counters that follow everything the clients have seen so far.
    server::ServerStats stats() const { return service_->stats_after_next_turn(); }
    std::vector<std::string> log_lines() const {
        std::lock_guard lock(mutex_);
        return log_;
    }
    bool logged(std::string_view text) const {
        std::lock_guard lock(mutex_);
        for (const auto& line : log_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    // Declared last so that it is destroyed first: its log callback uses mutex_ and log_, which
    // must still exist then.
    std::unique_ptr<server::RoomServiceThread> service_;
};

// A client of the game's own layer with a recorder attached.
struct TestClient {
    explicit TestClient(std::uint16_t port, ClientSettings settings = {})
        : client(with_port(std::move(settings), port)) {
        client.add_listener(reports);
    }
    // Members are destroyed in reverse order, reports before client, so the recorder is detached
    // here while both are alive.
    ~TestClient() { client.remove_listener(reports); }
    // Static because it runs in the initializer list, before client exists. It overrides these two
    // settings whatever the caller passed and leaves the others alone.
    static ClientSettings with_port(ClientSettings settings, std::uint16_t port) {
        settings.server_port = port;
        settings.host_service_when_alone = false;
        return settings;
    }
    EnetRoomClient client;
    Recorder reports;
};

// Polls everything until the condition holds or the bound passes.
inline bool pump_until(const std::function<void()>& poll_all, const std::function<bool()>& done,
                       std::chrono::milliseconds bound = std::chrono::milliseconds(5000)) {
    // The steady clock is unaffected by changes to the system time, so the bound holds.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        poll_all();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last round after the deadline catches what arrived during the final sleep. With a bound
    // of 0 the loop is skipped, yet everything is still polled and checked once.
    poll_all();
    return done();
}

// An ENet peer speaking raw bytes: for packets the game's layer never sends.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) {
        ensure_enet_initialized();
        // A null address makes a host that only connects out; it has one peer, two channels and no
        // bandwidth limits.
        host_.reset(enet_host_create(nullptr, 1, 2, 0, 0));
        auto address = resolve_address("127.0.0.1", port);
        // This only begins the handshake; connected() turns true once poll() has seen the connect
        // event.
        peer_ = enet_host_connect(host_.get(), &*address, 2, 0);
        // The 0 keeps ENet's default retry limit. With minimum and maximum both 2000 ms, a server
        // that stops acknowledging is given up after about two seconds, inside pump_until's
        // default bound.
        enet_peer_timeout(peer_, 0, 2000, 2000);
    }
    ~RawClient() {
        // Tells the server at once instead of leaving it to time out. It runs before host_ is
        // destroyed, which frees the peer.
        if (peer_ && connected_) enet_peer_disconnect_now(peer_, 0);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void poll() {
        ENetEvent event;
        // A timeout of 0 never blocks; the loop drains the waiting events and ends on 0 (none
        // left) or a negative result (error).
        while (enet_host_service(host_.get(), &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                connected_ = false;
                disconnected_ = true;
                // The server's disconnect call supplies this number; a timeout delivers 0.
                reason_ = static_cast<DisconnectReason>(event.data);
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                auto decoded = wire::decode_server({event.packet->data, event.packet->dataLength});
                // Packets that don't decode are dropped, so received holds only valid server
                // messages, in order of arrival.
                if (decoded) received.push_back(*decoded.message);
                // ENet hands a received packet over to the caller, which has to free it.
                enet_packet_destroy(event.packet);
            }
        }
    }
    void send_bytes(const std::vector<std::uint8_t>& bytes, std::uint8_t channel = 0, bool reliable = true) {
        // ENet copies the bytes here, so the vector may go away afterwards. Without the reliable
        // flag the packet may be lost, but a late one is not delivered after a newer one on its
        // channel.
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(peer_, channel, packet);
        // Sends now; otherwise the packet would wait for the next poll().
        enet_host_flush(host_.get());
    }
    void send(const wire::ClientMessage& message, std::uint8_t channel = 0) {
        send_bytes(wire::encode(message), channel);
    }
    // Searches from the newest message back and returns null if none has type T. The pointer leads
    // into received, so a later poll() that adds messages can invalidate it.
    template <class T>
    const T* last() const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (const T* m = std::get_if<T>(&*it)) return m;
        return nullptr;
    }

    bool connected() const { return connected_; }
    // Stays true once set, and a failed connection attempt sets it too; before any event both this
    // and connected() are false.
    bool disconnected() const { return disconnected_; }
    DisconnectReason reason() const { return reason_; }
    std::vector<wire::ServerMessage> received;

private:
    std::unique_ptr<ENetHost, decltype(&enet_host_destroy)> host_{nullptr, &enet_host_destroy};
    ENetPeer* peer_ = nullptr;  // belongs to host_
    bool connected_ = false;
    bool disconnected_ = false;
    DisconnectReason reason_ = DisconnectReason::None;
};

}  // namespace korvalin::net::testing
