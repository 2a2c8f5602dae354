// korvalin-server as a program: its help, its options, and where it listens.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/program_run.h"
#include "support/scratch_saves.h"
#include "tls_test_files.h"

namespace {

using korvalin::test::ProgramRun;

// Runs the server with the given arguments, stdout and stderr together.
// Every run here ends by itself: --help, a refused option, or --run-seconds;
// the time limit is the backstop.
ProgramRun run_server(const std::string& arguments) {
    return korvalin::test::run_program("'" KORVALIN_SERVER_PROGRAM "' " + arguments, 20);
}

TEST(ServerProgram, HelpExplainsEveryOption) {
    const ProgramRun help = run_server("--help");
    ASSERT_EQ(help.status, 0) << help.output;
    const char* options[] = {
        "--port",
        "--bind",
        "--ws-port",
        "--ws-origin",
        "--ws-cert",
        "--ws-key",
        "--ws-max-queued-bytes",
        "--room-hosts",
        "--pin-hosts",
        "--advertise",
        "--redis",
        "--node-id",
        "--game-version",
        "--max-sessions",
        "--max-rooms",
        "--max-objects-per-room",
        "--max-room-players",
        "--messages-per-second",
        "--message-burst",
        "--bytes-per-second",
        "--byte-burst",
        "--rooms-per-minute",
        "--throttle-tolerance",
        "--handshake-timeout-ms",
        "--idle-timeout-ms",
        "--max-half-open",
        "--half-open-timeout-ms",
        "--max-peers-per-address",
        "--link-timeout-min-ms",
        "--link-timeout-max-ms",
        "--closing-grace-ms",
        "--room-list-interval-ms",
        "--turn-us",
        "--run-seconds",
        "--quiet",
        "--version",
        "--help-man",
    };
    for (const char* option : options) EXPECT_NE(help.output.find(option), std::string::npos) << option;
    // Each option listed comes with words of its own: after the name (and
    // its type and default) there is text on the same line or the next.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < help.output.size();) {
        const std::size_t end = help.output.find('\n', at);
        lines.push_back(help.output.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? help.output.size() : end + 1;
    }
    const std::regex option_line(R"(^  (-\w,)?(--[a-z-]+)(\S*)(.*)$)");
    int seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, option_line)) continue;
        ++seen;
        const bool described_on_line = std::regex_search(m[4].str(), std::regex(R"(\s{2,}\S+ \S+)"));
        const bool described_below = i + 1 < lines.size() &&
                                     std::regex_match(lines[i + 1], std::regex(R"(^ {20,}\S.*)"));
        EXPECT_TRUE(described_on_line || described_below) << m[2].str();
    }
    EXPECT_EQ(seen, static_cast<int>(std::size(options)) + 1);  // and --help itself
}

TEST(ServerProgram, ListensWhereItIsTold) {
    const ProgramRun run = run_server("--bind 127.0.0.1 --port 0 --run-seconds 0.2");
    ASSERT_EQ(run.status, 0) << run.output;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.output, found,
                                  std::regex(R"(listening on 127\.0\.0\.1:(\d+) for game version 0\.1)")))
        << run.output;
    EXPECT_NE(std::stoi(found[1].str()), 0);  // the free port picked, not the 0 asked for
    EXPECT_NE(run.output.find("stopped"), std::string::npos);
}

TEST(ServerProgram, OpensAWebSocketDoorWhenAsked) {
    const ProgramRun run = run_server("--port 0 --ws-port 0 --ws-origin https://play.example.org --run-seconds 0.2");
    ASSERT_EQ(run.status, 0) << run.output;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.output, found, std::regex(R"(, WebSocket on port (\d+))"))) << run.output;
    EXPECT_NE(std::stoi(found[1].str()), 0);
    const ProgramRun without = run_server("--port 0 --run-seconds 0.1");
    EXPECT_EQ(without.output.find("WebSocket"), std::string::npos) << without.output;
}

// wss:// with a certificate made for the test; a certificate or key it cannot
// use keeps the server from starting, with a message that names the file.
TEST(ServerProgram, SpeaksWssWithACertificateAndKeyAndRefusesToStartWithoutUsableOnes) {
    korvalin::test::ScratchSaves folder("korvalin-server-tls");
    const auto files = korvalin::net::testing::write_self_signed(folder.path(), "door");
    const auto other = korvalin::net::testing::write_self_signed(folder.path(), "other");
    const std::string cert = " --ws-cert '" + files.cert.string() + "'";
    const std::string key = " --ws-key '" + files.key.string() + "'";
    const ProgramRun run = run_server("--port 0 --ws-port 0" + cert + key + " --run-seconds 0.2");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(, WebSocket \(TLS\) on port [1-9]\d*)"))) << run.output;

    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"--ws-port 0 --ws-cert '" + (folder.path() / "missing.pem").string() + "'" + key,
         "cannot read the WebSocket TLS certificate '" + (folder.path() / "missing.pem").string() + "'"},
        {"--ws-port 0" + cert + " --ws-key '" + other.key.string() + "'",
         "'" + other.key.string() + "' does not belong to the certificate"},
        {"--ws-port 0" + cert, "--ws-cert and --ws-key go together"},
        {cert + key, "need --ws-port"},
    };
    for (const Case& c : cases) {
        const ProgramRun bad = run_server("--port 0 " + c.arguments + " --run-seconds 0.1");
        EXPECT_NE(bad.status, 0) << c.arguments << "\n" << bad.output;
        EXPECT_NE(bad.output.find(c.says), std::string::npos) << bad.output;
        EXPECT_EQ(bad.output.find("listening on"), std::string::npos) << bad.output;
    }
}

TEST(ServerProgram, RefusesOptionsItCannotHonour) {
    struct Case {
        const char* option;
        const char* bad;
        const char* good;
    };
    const Case cases[] = {
        // 33 bytes: no client could send it.
        {"--game-version", "012345678901234567890123456789012", "01234567890123456789012345678901"},
        {"--messages-per-second", "-5", "5"},
        {"--rooms-per-minute", "0", "1"},
        {"--max-room-players", "17", "16"},
        {"--handshake-timeout-ms", "0", "100"},
        {"--ws-max-queued-bytes", "100", "65536"},
    };
    for (const auto& c : cases) {
        const std::string option = c.option;
        const ProgramRun bad = run_server(option + " " + c.bad + " --port 0 --run-seconds 0.1");
        EXPECT_NE(bad.status, 0) << option << "\n" << bad.output;
        EXPECT_NE(bad.output.find(option), std::string::npos) << bad.output;  // the complaint names the option
        EXPECT_EQ(bad.output.find("listening on"), std::string::npos) << option;
        // The same run with a value it can honour starts and stops.
        const ProgramRun good = run_server(option + " " + c.good + " --port 0 --run-seconds 0.1");
        EXPECT_EQ(good.status, 0) << option << "\n" << good.output;
        EXPECT_NE(good.output.find("listening on"), std::string::npos) << option;
    }
    // A run time that no clock ever reaches would keep the server up for good.
    for (const char* seconds : {"nan", "-nan", "inf", "-1"}) {
        const ProgramRun run = run_server(std::string("--port 0 --run-seconds ") + seconds);
        EXPECT_NE(run.status, 0) << seconds << "\n" << run.output;
        EXPECT_NE(run.output.find("--run-seconds"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("listening on"), std::string::npos) << seconds;
    }
    const ProgramRun port = run_server("--port 70000 --run-seconds 0.1");
    EXPECT_NE(port.status, 0) << port.output;
    EXPECT_NE(port.output.find("--port"), std::string::npos) << port.output;
}

}  // namespace
