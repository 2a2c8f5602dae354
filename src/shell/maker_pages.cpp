/*
 * Resolves a page key to an address in the links file and hands it to the app service; a failed
 * lookup ends in one warning.
 */
#include "shell/maker_pages.h"

#include <fmt/format.h>

#include "platform/core/engine.h"

namespace korvalin {

void open_maker_page(Engine& engine, std::string_view page) {
    std::string address;
    try {
        const nlohmann::json links = engine.assets().data(std::string(kLinksFile));
        const auto it = links.find(std::string(page));
        // A value that is not a string is passed over, leaving the address empty for the check
        // below.
        if (it != links.end() && it->is_string()) address = it->get<std::string>();
    } catch (const std::exception& e) {
        engine.log().warning(fmt::format("the maker's pages cannot be read: {}", e.what()));
        return;
    }
    if (address.empty()) {
        engine.log().warning(fmt::format("{} has no address for \"{}\"", kLinksFile, page));
        return;
    }
    engine.services().app.open_url(address);
}

}  // namespace korvalin
