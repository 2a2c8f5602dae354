/*
 * Looks up a page's address by its key in the links file, checks it and hands it to the device's
 * browser. Each failure on the way is logged as a warning and ends the call, so nothing is opened
 * unless the address is a string that passes is_web_address.
 */
#include "shell/maker_pages.h"

#include <fmt/format.h>

#include <cctype>

#include "platform/core/engine.h"
#include "platform/core/json_limits.h"

namespace korvalin {

void open_maker_page(Engine& engine, std::string_view page) {
    std::string address;
    try {
        const nlohmann::json links = engine.assets().data(std::string(kLinksFile));
        const auto it = links.find(std::string(page));
        // An entry of another type leaves the address empty, so it ends in the same warning as a
        // missing key.
        if (it != links.end() && it->is_string()) address = it->get<std::string>();
    } catch (const std::exception& e) {
        engine.log().warning(fmt::format("the maker's pages cannot be read: {}", e.what()));
        return;
    }
    if (address.empty()) {
        engine.log().warning(fmt::format("{} has no address for \"{}\"", kLinksFile, page));
        return;
    }
    if (!is_web_address(address)) {
        engine.log().warning(fmt::format("{} gives \"{}\" an address that is not http or https: {}; it is not opened",
                                         kLinksFile, page, quote_excerpt(address)));
        return;
    }
    engine.services().app.open_url(address);
}

bool is_web_address(std::string_view address) {
    const auto starts_with_scheme = [address](std::string_view scheme) {
        if (address.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
        return true;
    };
    std::string_view rest;
    if (starts_with_scheme("https://")) rest = address.substr(8);
    else if (starts_with_scheme("http://")) rest = address.substr(7);
    else return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;  // no host
    for (const char c : address) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative without this cast and
        // be refused as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

}  // namespace korvalin
