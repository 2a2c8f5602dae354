/*
 * Turns the query of a page address into PageOptions. Each pair is cut out at '&' and split at its
 * first '=' before either half is decoded, so an encoded '&' or '=' stays part of its name or
 * value. A number that does not parse leaves its option as it was and adds a line to `problems`,
 * and reading goes on with the next pair.
 */
#include "web/page_options.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/net/server_address.h"

namespace korvalin::web {

namespace {

// %XX and '+' as a browser encodes a query value.
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            int byte = 0;
            const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
            // Both digits must be used up: "%41" gives 'A', while "%4G" stops after the 4, so the
            // '%' is kept and "4G" follows as plain text.
            if (ec == std::errc{} && end == text.data() + i + 3) {
                out += static_cast<char>(byte);
                i += 2;
            } else {
                out += '%';
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

template <class Number>
bool read_number(const std::string& text, Number& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The number must fill the whole text: "12x" stops early and is refused, as are an empty text
    // and a value too large for `Number`.
    return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

PageOptions read_page_options(std::string_view query, std::string_view page_host) {
    PageOptions page;
    net::ClientSettings& service = page.game.room_service;
    // Set before the pairs are read, so that a `server` pair can replace it.
    service.server_host = page_host.empty() ? std::string("127.0.0.1") : std::string(page_host);
    service.server_port = net::kDefaultWebSocketPort;
    // A page cannot host the service: with nobody answering, the lobby says so.
    service.host_service_when_alone = false;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        // Without an '=', `eq` is npos and the whole pair becomes the name.
        const std::string name = decoded(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : decoded(pair.substr(eq + 1));
        const auto problem = [&] { page.problems.push_back(fmt::format("{}={} is not understood", name, value)); };
        if (name == "autoplay") {
            page.game.autoplay = true;
        } else if (name == "level") {
            int level = 0;
            if (read_number(value, level) && level > 0) page.game.level = level;
            else problem();
        } else if (name == "seed") {
            std::uint64_t seed = 0;
            // Zero is accepted here, but "-5" is not, since from_chars takes no minus sign for an
            // unsigned type.
            if (read_number(value, seed)) page.game.seed = seed;
            else problem();
        } else if (name == "frames") {
            std::uint64_t frames = 0;
            if (read_number(value, frames)) page.game.frames = frames;
            else problem();
        } else if (name == "stats") {
            page.frame_stats = true;
        } else if (name == "scene") {
            page.game.scene = value;
        } else if (name == "room") {
            if (!value.empty()) page.game.room = value;
            else problem();
        } else if (name == "server") {
            if (!net::parse_server_address(value, net::kDefaultWebSocketPort, service.server_host, service.server_port))
                problem();
        } else if (name == "clock") {
            if (auto clock = parse_clock_option(value)) page.game.clock = clock;
            else problem();
        }
    }
    return page;
}

}  // namespace korvalin::web
