/*
 * Runs a crowd of bots over ENet or WebSocket from the caller's thread. Either transport ends in
 * the same three handlers, opened, closed and received, which update the bot and pass decoded
 * messages to the caller's callback. A bot is known by its index in bots_, which its ENet peer or
 * WebSocket link carries, so the index must never change. Events arrive only while the transport
 * is polled, so the caller has to keep calling service(). A redirect drops the bot's current link
 * and opens another, with a ticket kept to be redeemed there.
 */
#include "bot_fleet.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "platform/net/transport/enet_library.h"
#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::bench {
namespace {
// Well under ENet's 4095 peers per host: each host is one socket, and a
// socket shared by thousands of peers drops datagrams in bursts.
constexpr int kBotsPerHost = 250;
}  // namespace

// Steady clock time, so differences are never upset by a change of the wall clock; its values mean
// nothing outside this machine's current run.
std::int64_t now_ns() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// The WebSocket callbacks look the bot up by index at the time of the call, so bots_ may grow and
// move in between. For ENet each port is resolved once here, which keeps addresses_ parallel to
// ports_. An empty port list is refused because add_bots takes a remainder by its size.
BotFleet::BotFleet(std::string host, std::vector<std::uint16_t> ports, Transport transport)
    : transport_(transport), host_name_(std::move(host)), ports_(std::move(ports)) {
    if (ports_.empty()) throw std::runtime_error("no port to connect to");
    if (transport_ == Transport::WebSocket) {
        ws_ = std::make_unique<WsLinks>(
            WsLinks::Events{[this](int bot) { opened(bots_[static_cast<std::size_t>(bot)]); },
                            [this](int bot) { closed(bots_[static_cast<std::size_t>(bot)]); },
                            [this](int bot, std::span<const std::uint8_t> packet) {
                                received(bots_[static_cast<std::size_t>(bot)], packet);
                            }});
        return;
    }
    if (!net::ensure_enet_initialized()) throw std::runtime_error("ENet did not initialise");
    for (std::uint16_t port : ports_) {
        auto address = net::resolve_address(host_name_, port);
        if (!address) throw std::runtime_error("cannot resolve " + host_name_);
        addresses_.push_back(*address);
    }
}

BotFleet::~BotFleet() { disconnect_all(); }

void BotFleet::add_bots(int count) {
    // Bots point into hosts' peers; reserve so indices stay stable.
    bots_.reserve(bots_.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Connect in steps, as players do, rather than in one storm.
        if (i > 0 && i % 100 == 0) service();
        Bot bot;
        bot.index = static_cast<int>(bots_.size());
        // Deals the bots out in turn: with three ports, bots 0, 1, 2 and 3 go to ports 0, 1, 2 and
        // 0. add_enet_bot picks the address by the same remainder, so both agree.
        bot.port = ports_[static_cast<std::size_t>(bot.index) % ports_.size()];
        if (transport_ == Transport::Enet) add_enet_bot(bot);
        // The bot is stored before its WebSocket is opened, since the link's callbacks find it
        // through bots_. An ENet bot may get its peer first, as its events wait for the next
        // service().
        bots_.push_back(bot);
        if (transport_ == Transport::WebSocket) ws_->open(bot.index, host_name_, bot.port);
    }
    flush();
}

void BotFleet::add_enet_bot(Bot& bot) {
    // Opens a new host for every 250th bot: bots 0 to 249 share the first, and bot 250 starts the
    // second. Each host has exactly 250 peer slots, so a full one has none to spare.
    if (bot.index % kBotsPerHost == 0 || hosts_.empty()) {
        ENetHost* host = enet_host_create(nullptr, kBotsPerHost, net::kChannelCount, 0, 0);
        if (!host) throw std::runtime_error("cannot open a bot host");
        // Larger socket buffers hold the bursts of up to 250 bots until the next pass of service()
        // reads them.
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
        hosts_.emplace_back(host);
    }
    bot.host = static_cast<int>(hosts_.size()) - 1;
    const ENetAddress& address = addresses_[static_cast<std::size_t>(bot.index) % addresses_.size()];
    bot.peer = enet_host_connect(hosts_.back().get(), &address, net::kChannelCount, 0);
    if (!bot.peer) throw std::runtime_error("no free peer for a bot");
    // The index is stored in the pointer itself, not behind it, and service() casts it back. A
    // pointer to the Bot would dangle once bots_ moved.
    bot.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(bot.index));
}

// `connected` has to be set first, because send() drops messages for a bot that is not. Hello goes
// out before the ticket, and 0 stands for no ticket.
void BotFleet::opened(Bot& bot) {
    bot.connected = true;
    send(bot, net::wire::Hello{"0.1"});
    if (bot.pending_ticket != 0) send(bot, net::wire::Redeem{bot.pending_ticket});
    bot.pending_ticket = 0;
}

void BotFleet::closed(Bot& bot) {
    bot.connected = false;
    bot.lost = true;
}

// A packet that does not decode is dropped silently. A redirect is handled here and never reaches
// the caller's callback. The bytes are only borrowed: service() destroys the ENet packet right
// after this returns.
void BotFleet::received(Bot& bot, std::span<const std::uint8_t> packet) {
    auto decoded = net::wire::decode_server(packet);
    if (!decoded) return;
    if (std::holds_alternative<net::wire::Welcome>(*decoded.message)) bot.welcomed = true;
    if (const auto* redirect = std::get_if<net::wire::Redirect>(&*decoded.message)) return follow(bot, *redirect);
    if (on_message_) on_message_(bot, *decoded.message, now_ns());
}

int BotFleet::service() {
    if (transport_ == Transport::WebSocket) return ws_->poll();
    int handled = 0;
    for (auto& host : hosts_) {
        ENetEvent event;
        // One send pass and read per host, then the events already read.
        int result = enet_host_service(host.get(), &event, 0);
        // enet_host_check_events only hands out events already queued, without touching the
        // socket, so one busy host cannot hold up the others for ever. A negative result, an
        // error, ends the loop as an empty queue does.
        for (; result > 0; result = enet_host_check_events(host.get(), &event)) {
            ++handled;
            Bot& bot = bots_[reinterpret_cast<std::uintptr_t>(event.peer->data)];
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT: opened(bot); break;
                case ENET_EVENT_TYPE_DISCONNECT: closed(bot); break;
                case ENET_EVENT_TYPE_RECEIVE:
                    received(bot, {event.packet->data, event.packet->dataLength});
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_NONE: break;
            }
        }
    }
    // Sends what the handlers queued during this pass, so answers do not wait for the next one.
    flush();
    return handled;
}

void BotFleet::wait_for_traffic(std::int64_t until_ns) const {
    const std::int64_t wait_ns = until_ns - now_ns();
    if (wait_ns <= 0) return;
    std::vector<pollfd> sockets;
    sockets.reserve(hosts_.size());
    for (const auto& host : hosts_) sockets.push_back(pollfd{host->socket, POLLIN, 0});
    // ppoll takes nanoseconds where poll would round to whole milliseconds: a wait of 2,500,000 ns
    // becomes 0 s and 2,500,000 ns. Nothing is read here; that is left to service().
    const timespec timeout{static_cast<std::time_t>(wait_ns / 1'000'000'000),
                           static_cast<long>(wait_ns % 1'000'000'000)};
    ppoll(sockets.data(), sockets.size(), &timeout, nullptr);
}

void BotFleet::follow(Bot& bot, const net::wire::Redirect& redirect) {
    ++redirects_;
    // Loopback only: the driver never follows a redirect anywhere else.
    if (redirect.host.rfind("127.", 0) != 0) {
        bot.lost = true;
        return;
    }
    bot.connected = false;
    bot.port = redirect.port;
    bot.pending_ticket = redirect.ticket;
    if (transport_ == Transport::WebSocket) {
        ws_->open(bot.index, redirect.host, redirect.port);
        return;
    }
    auto address = net::resolve_address(redirect.host, redirect.port);
    if (!address) {
        bot.lost = true;
        return;
    }
    // This call frees the peer at once and raises no disconnect event, so the bot is not marked
    // lost. The freed slot also matters for the connect below, which needs one on the same,
    // possibly full, host.
    enet_peer_disconnect_now(bot.peer, static_cast<enet_uint32>(net::DisconnectReason::ClientLeft));
    bot.peer = enet_host_connect(hosts_[static_cast<std::size_t>(bot.host)].get(), &*address, net::kChannelCount, 0);
    if (!bot.peer) {
        bot.lost = true;
        return;
    }
    // The new connection may use another peer slot, so the index has to be stored again before
    // service() sees its events.
    bot.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(bot.index));
}

// With a look each second, a ping leaves after 10 to about 11 s of silence: a bot that last sent
// at 0.5 s is passed over at 10 s and pinged at 11 s. send() renews heard_from_ns, which starts
// the count again. A bot between two hosts is not connected, so its ping is dropped and its time
// stays as it was.
void BotFleet::keep_alive() {
    constexpr std::int64_t kSecond = 1'000'000'000;
    const std::int64_t now = now_ns();
    if (now - kept_alive_ns_ < kSecond) return;
    kept_alive_ns_ = now;
    for (auto& bot : bots_)
        if (bot.welcomed && now - bot.heard_from_ns >= 10 * kSecond) send(bot, net::wire::Ping{});
}

void BotFleet::send(Bot& bot, const net::wire::ClientMessage& message, bool reliable) {
    if (!bot.connected) return;
    bot.heard_from_ns = now_ns();
    auto bytes = net::wire::encode(message);
    // The one TCP stream is reliable and ordered: `reliable` means nothing there.
    if (transport_ == Transport::WebSocket) return ws_->send(bot.index, std::move(bytes));
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet takes ownership of the packet only when the send succeeds; after a failure it must be
    // destroyed here or it leaks.
    if (enet_peer_send(bot.peer, reliable ? net::kReliableChannel : net::kUnreliableChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void BotFleet::flush() {
    for (auto& host : hosts_) enet_host_flush(host.get());
}

// Also run by the destructor, while the hosts and links still exist. Since
// enet_peer_disconnect_now raises no event, `connected` is cleared by hand, and a second call
// finds nobody left to disconnect.
void BotFleet::disconnect_all() {
    for (auto& bot : bots_)
        if (bot.connected) {
            if (transport_ == Transport::WebSocket) ws_->close(bot.index);
            else enet_peer_disconnect_now(bot.peer, 0);
            bot.connected = false;
        }
    if (ws_) ws_->poll();
    flush();
}

// Counts bots that were greeted and have not been lost since. A redirected bot keeps its earlier
// welcome, so it stays in the count while it moves.
int BotFleet::welcomed() const {
    int n = 0;
    for (const auto& b : bots_) n += b.welcomed && !b.lost ? 1 : 0;
    return n;
}

int BotFleet::lost() const {
    int n = 0;
    for (const auto& b : bots_) n += b.lost ? 1 : 0;
    return n;
}

}  // namespace korvalin::bench
