// korvalin-server: the multiplayer room service on its own.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/cli/program_cli.h"
#include "platform/net/wire/protocol_constants.h"
#include "server/redis_directory.h"
#include "server/room_node.h"

namespace {

// Set by SIGINT/SIGTERM; a signal handler can reach nothing else.
volatile std::sig_atomic_t stop_requested = 0;

// Does no more than set the flag; the loop at the end of main polls it and does the actual
// shutdown outside the handler.
void request_stop(int) { stop_requested = 1; }

}  // namespace

// Runs in four stages: bind the options to the config structs, parse, check what depends on
// several options together, then start the node and wait. A failure before the node is up prints
// one line to stderr and returns an error code. Once it is up, this thread only sleeps and watches
// for a signal or the time limit.
int main(int argc, char** argv) {
    korvalin::server::NodeConfig node_config;
    // A reference into node_config, not a copy: options bound to config below reach
    // RoomNode::start through node_config.
    korvalin::server::ServerConfig& config = node_config.host;
    bool quiet = false;
    double run_seconds = 0;

    CLI::App app{
        "korvalin-server: the room service for Korvalin's two-player matches.\n"
        "Clients connect over UDP (ENet) or, with --ws-port, WebSocket, join the default lobby, see the room list,\n"
        "create or join rooms and exchange match messages through the server.",
        "korvalin-server"};
    // capture_default_str records the value the variable holds at this moment for the help text,
    // so defaults must be in place before the option is added. A default changed in the config
    // struct then shows up in the help by itself.
    app.add_option("--port,-p", config.port, "UDP port to listen on (0 picks a free one)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    // -1 stands for an option not given, since 0 already means any free port. It cannot be typed
    // in, as the range check starts at 0.
    int ws_port = -1;
    // With --ws-port 9000 and three room hosts, hosts 0, 1 and 2 take WebSocket clients on 9001,
    // 9002 and 9003.
    app.add_option("--ws-port", ws_port,
                   "TCP port of a WebSocket door beside the UDP one (0 picks a free one; default: none): browsers\n"
                   "and other WebSocket clients play in the same rooms as ENet clients. With more than one room\n"
                   "host, room host i takes WebSocket clients on the port i+1 after it")
        ->check(CLI::Range(0, 65535));
    app.add_option("--ws-origin", config.websocket.origins,
                   "an origin browser pages may connect from, exactly as sent (https://play.example.org); may be\n"
                   "given more than once. A page from any other origin is refused; a client that sends no Origin\n"
                   "header is a program, not a page, and is let in");
    app.add_option("--ws-cert", config.websocket.cert_file,
                   "PEM file with the certificate (and its chain) for the WebSocket door: with --ws-key it\n"
                   "speaks wss://, as pages served over https need; without both, plain ws://");
    app.add_option("--ws-key", config.websocket.key_file,
                   "PEM file with the private key of --ws-cert (without a passphrase: the server never asks)");
    app.add_option("--ws-max-queued-bytes", config.websocket.max_queued_bytes,
                   "bytes one WebSocket client may leave unread before it is cut off as too slow (unreliable\n"
                   "messages to it are dropped from a sixteenth of that)")
        ->capture_default_str()
        ->check(CLI::Range(4096, 64 * 1024 * 1024));
    app.add_option("--bind", config.bind_address,
                   "address to listen on: 127.0.0.1 serves this machine only, 0.0.0.0 every network")
        ->capture_default_str();
    app.add_option("--game-version", config.game_version,
                   "the game version text clients must send; others are refused (at most 32 bytes)")
        ->capture_default_str()
        ->check([](const std::string& text) {
            // A check returns an empty string to accept the value and an error message to refuse
            // it. The size counts bytes, so a version with non-ASCII characters reaches the limit
            // in fewer than 32 characters.
            return text.size() <= korvalin::net::kMaxGameVersionBytes ? std::string()
                                                                      : std::string("longer than 32 bytes");
        });
    app.add_option("--room-hosts", node_config.room_hosts,
                   "room hosts of this node, one thread and ENet host each (about one per core); with more than\n"
                   "one, --port is a front that hands each client on to a room host on the ports after it")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    app.add_option("--advertise", node_config.advertise_host,
                   "the address clients are told to reach the room hosts at (default: the --bind address; needed\n"
                   "with --bind 0.0.0.0 and more than one room host)");
    app.add_flag("--pin-hosts", node_config.pin_hosts,
                 "keep room host i on the i-th core the server may use (see taskset), one host per core; left\n"
                 "to itself the scheduler now and then puts two busy hosts on one core");
    std::string redis;
    korvalin::server::RedisSettings redis_settings;
    app.add_option("--redis", redis,
                   "HOST:PORT of a Redis server through which several nodes share the room directory: each node\n"
                   "lists every node's rooms and hands a join on to the node that holds the room (default: none,\n"
                   "this node alone)");
    // Takes effect only together with --redis; redis_settings is not used otherwise.
    app.add_option("--node-id", redis_settings.node_id,
                   "this node's name in Redis (default: a random one); at most 64 letters, digits, '-' or '_'")
        ->check([](const std::string& id) {
            // all_of is true for an empty string, hence the separate test for one. The characters
            // are taken as unsigned char because isalnum is undefined for negative values, which a
            // plain char may hold for bytes above 127.
            const bool ok = !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
                return std::isalnum(c) || c == '-' || c == '_';
            });
            return ok ? std::string() : std::string("letters, digits, '-' or '_' only, at most 64");
        });
    // The limit is per room host, so a node with 4 hosts and a limit of 1000 can hold up to 4000
    // sessions.
    app.add_option("--max-sessions", config.max_sessions, "connections one room host holds at once (at most 4079)")
        ->capture_default_str()
        ->check(CLI::Range(1, 4079));
    app.add_option("--max-rooms", config.max_rooms, "rooms held at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-objects-per-room", config.max_objects_per_room,
                   "network objects one room may hold (instantiated, or scene objects handed on)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-room-players", config.max_room_players, "the largest maximum player count a room may ask for")
        ->capture_default_str()
        ->check(CLI::Range(1, korvalin::net::kMaxPlayersPerRoom));
    app.add_option("--messages-per-second", config.limits.messages_per_second,
                   "messages one client may send per second before it is throttled")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--message-burst", config.limits.message_burst, "messages one client may send in a burst")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--bytes-per-second", config.limits.bytes_per_second,
                   "bytes one client may send per second before it is throttled")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // This is also the largest message a client can get through: the bucket never holds more than
    // the burst, so ClientLimits refuses a bigger message however long the client waits.
    app.add_option("--byte-burst", config.limits.byte_burst, "bytes one client may send in a burst")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // Becomes a bucket refilled at a sixtieth of this per second and holding at least one room. At
    // 6, a client may create six rooms at once and then one every 10 seconds; at 0.5, one room
    // every two minutes.
    app.add_option("--rooms-per-minute", config.limits.rooms_per_minute, "rooms one client may create per minute")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // ClientLimits disconnects when the count exceeds this number, not when it reaches it: with 2,
    // the third throttled message of a spell cuts the client off, and with 0 the first one does.
    // Refused room creations count as well.
    app.add_option(
           "--throttle-tolerance", config.limits.throttle_tolerance,
           "messages dropped for being over budget, within one spell of less than a second apart, before a client is disconnected")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--handshake-timeout-ms", config.handshake_timeout_ms,
                   "a connection that has not said hello by then is dropped")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-half-open", config.max_half_open,
                   "handshakes ENet answered but that are not yet complete, held at once (the oldest are dropped);\n"
                   "WebSocket upgrades in progress are bounded apart by the same number")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // HandshakeGuard counts at most 300 ms for a gap between two sweeps, so on a starved host an
    // ENet handshake may live longer by the wall clock. With a limit of 2000 and sweeps a full
    // second apart, it takes seven gaps (7 x 300 = 2100) to become overdue.
    app.add_option("--half-open-timeout-ms", config.half_open_timeout_ms,
                   "a handshake (or WebSocket upgrade) not completed by then is dropped")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // An address that reaches this number makes HandshakeGuard report a flood even if nothing was
    // dropped, so keep it above the number of clients expected behind one shared address.
    app.add_option("--max-peers-per-address", config.max_peers_per_address,
                   "connections from one IP address held at once, half-open ones included (over ENet and over\n"
                   "WebSocket apart)")
        ->capture_default_str()
        ->check(CLI::Range(1, 4095));
    app.add_option("--idle-timeout-ms", config.idle_timeout_ms, "a client silent for this long is dropped")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--link-timeout-min-ms", config.link_timeout_min_ms,
                   "ENet gives up on a peer that acknowledges nothing for this long, at the earliest")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--link-timeout-max-ms", config.link_timeout_max_ms,
                   "ENet gives up on such a peer after this long in any case")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--closing-grace-ms", config.closing_grace_ms,
                   "a connection being closed that lingers this long is reset")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--room-list-interval-ms", config.room_list_interval_ms,
                   "least time between two room list updates to one lobby member (100: at most ten a second)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--turn-us", config.turn_us,
                   "under traffic, least time between two turns of a room host's loop, in microseconds\n"
                   "(0: a turn as soon as datagrams arrive)")
        ->capture_default_str()
        ->check(CLI::Range(0, 20000));
    app.add_option("--run-seconds", run_seconds, "stop after this many seconds (0: run until interrupted)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber)
        // "nan" passes the check above (it is not below 0) and would never
        // compare as reached; "inf" would never be reached either.
        ->check([](const std::string& text) {
            // The check is handed the raw text, not the parsed number, so it converts the text
            // once more to test it.
            return std::isfinite(std::strtod(text.c_str(), nullptr)) ? std::string()
                                                                     : std::string("not a finite number of seconds");
        });
    app.add_flag("--quiet,-q", quiet, "log nothing but the start line");
    korvalin::cli::add_program_flags(
        app, {"the room service for Korvalin's two-player matches",
              {{"Stopping", {"SIGINT (Ctrl+C) or SIGTERM closes every connection and ends the server."}}}});
    // A value here is the exit code to finish with at once. The bound variables hold the user's
    // choices only after this call, so checks that compare options must stay below it.
    if (auto done = korvalin::cli::parse(app, argc, argv)) return *done;
    // The two sides differ exactly when one file is given without the other; both or neither pass.
    if (config.websocket.cert_file.empty() != config.websocket.key_file.empty()) {
        std::fprintf(stderr, "korvalin-server: --ws-cert and --ws-key go together: give both for wss://, or neither\n");
        return korvalin::cli::kExitFailure;
    }
    // Without a port the block below is skipped and no door is set up, so the certificate would go
    // unused; refusing tells the user instead.
    if (config.websocket.tls() && ws_port < 0) {
        std::fprintf(stderr,
                     "korvalin-server: --ws-cert and --ws-key need --ws-port: they secure its WebSocket door\n");
        return korvalin::cli::kExitFailure;
    }
    // 0 must enter this branch too, as it asks for a free port rather than for no door.
    if (ws_port >= 0) {
        config.websocket.enabled = true;
        // The cast loses nothing: the option's check has already kept the port within 0 to 65535.
        config.websocket.port = static_cast<std::uint16_t>(ws_port);
        // Unreliable messages are given up well before the client is cut off: at the smallest
        // limit allowed, 4096 bytes, they are dropped from 256 queued bytes on.
        config.websocket.unreliable_queue_bytes = config.websocket.max_queued_bytes / 16;
        // Upgrades in progress are half-open connections too, held to the same bounds.
        config.websocket.max_upgrading = config.max_half_open;
        config.websocket.upgrade_timeout_ms = config.half_open_timeout_ms;
        config.websocket.max_per_address = config.max_peers_per_address;
    }

    // Stays empty under --quiet, so whoever logs must test the sink before calling it, as
    // HandshakeGuard::log does. The messages main prints itself go straight to stderr and are not
    // silenced.
    korvalin::net::LogSink log;
    if (!quiet) {
        log = [](korvalin::net::LogSeverity severity, std::string_view text) {
            // A string_view need not end in a null character, so the length is passed as the
            // precision, which printf expects as an int.
            std::fprintf(stderr, "%s%.*s\n", severity == korvalin::net::LogSeverity::Warning ? "warning: " : "",
                         static_cast<int>(text.size()), text.data());
        };
    }
    if (node_config.room_hosts > 1 && node_config.advertise_host.empty() && config.bind_address == "0.0.0.0") {
        std::fprintf(stderr,
                     "korvalin-server: --room-hosts %d with --bind 0.0.0.0 needs --advertise: the address "
                     "clients reach this machine at\n",
                     node_config.room_hosts);
        return 1;
    }
    std::string error;
    std::shared_ptr<korvalin::server::RoomDirectory> directory;
    if (!redis.empty()) {
        // Splits at the last colon, so a host that itself contains colons stays whole: "::1:6379"
        // gives host "::1" and port 6379.
        const auto colon = redis.rfind(':');
        int redis_port = 0;
        // The order matters: the test for a missing colon comes first, so the port is never read
        // from an offset based on npos. A colon at 0 means an empty host. atoi gives 0 for text
        // that does not start with a number, which the lower bound refuses.
        if (colon == std::string::npos || colon == 0 || (redis_port = std::atoi(redis.c_str() + colon + 1)) <= 0 ||
            redis_port > 65535) {
            std::fprintf(stderr, "korvalin-server: --redis wants HOST:PORT, not '%s'\n", redis.c_str());
            return 1;
        }
        redis_settings.host = redis.substr(0, colon);
        redis_settings.port = static_cast<std::uint16_t>(redis_port);
        auto shared = korvalin::server::RedisDirectory::connect(redis_settings, log, &error);
        if (!shared) {
            std::fprintf(stderr, "korvalin-server: %s\n", error.c_str());
            return 1;
        }
        // Asks the directory for its name because, without --node-id, redis_settings holds none.
        // This has to come before the move below, which leaves shared empty.
        std::fprintf(stderr, "korvalin-server: sharing the room directory through Redis at %s as node %s\n",
                     redis.c_str(), shared->node_id().c_str());
        directory = std::move(shared);
    }
    // directory is still null when --redis was not given, which leaves this node on its own. On
    // failure the result is null and error holds the text to print.
    auto node = korvalin::server::RoomNode::start(node_config, log, &error, directory);
    if (!node) {
        std::fprintf(stderr, "korvalin-server: %s\n", error.c_str());
        return korvalin::cli::kExitFailure;
    }
    // Installed only once the node is up. Until then a signal has its default effect and ends the
    // process at once, so a slow start can still be interrupted although nothing polls the flag
    // yet.
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
    std::string hosts;
    if (node_config.room_hosts > 1) {
        hosts = ", room hosts on";
        // Each port brings its own leading space, giving for example ", room hosts on 7001 7002".
        for (const auto& host : node->room_host_addresses()) hosts += " " + std::to_string(host.port);
    }
    // Asks the node rather than the option, since with --ws-port 0 only the node knows which port
    // it got.
    if (node->ws_port() != 0)
        hosts += std::string(", WebSocket") + (config.websocket.tls() ? " (TLS)" : "") + " on port " +
                 std::to_string(node->ws_port());
    std::fprintf(stderr, "korvalin-server: listening on %s for game version %s%s\n", node->address().c_str(),
                 config.game_version.c_str(), hosts.c_str());

    // The steady clock keeps --run-seconds right when the system time is changed while the server
    // runs.
    const auto started = std::chrono::steady_clock::now();
    while (!stop_requested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Tested once per 20 ms sleep, so the stop comes up to one sleep late: 0.05 seconds ends
        // after the third sleep, at about 60 ms. With 0 the clock is never consulted and only a
        // signal ends the loop.
        if (run_seconds > 0 && std::chrono::steady_clock::now() - started >= std::chrono::duration<double>(run_seconds))
            break;
    }
    // Each host tells its clients the service is going as its thread ends.
    node.reset();
    // Printed after the reset has returned, so the line marks the end of the shutdown, not its
    // beginning.
    std::fprintf(stderr, "korvalin-server: stopped\n");
    return 0;
}
