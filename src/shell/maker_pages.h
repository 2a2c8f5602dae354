#pragma once
// The maker's web pages. Their addresses are settings in
// settings/links.json ({"privacy_policy": "https://...", ...}), so a build
// can change them without touching code.
#include <string_view>

namespace korvalin {

class Engine;

namespace pages {
inline constexpr std::string_view PrivacyPolicy = "privacy_policy";
inline constexpr std::string_view Terms = "terms_and_conditions";
inline constexpr std::string_view Twitter = "twitter";
inline constexpr std::string_view Instagram = "instagram";
inline constexpr std::string_view Website = "website";
inline constexpr std::string_view Itch = "itch";
inline constexpr std::string_view GooglePlay = "google_play";
}  // namespace pages

inline constexpr std::string_view kLinksFile = "settings/links.json";

// Opens the page through the device's browser. A missing address, or one
// that is not a web address, is logged as a warning and opens nothing.
void open_maker_page(Engine& engine, std::string_view page);

// True for an http or https address with a host and no spaces or control
// characters. Anything else ("file:", "javascript:", "data:") could read the
// device's files or run script in the page the game runs in.
bool is_web_address(std::string_view address);

}  // namespace korvalin
