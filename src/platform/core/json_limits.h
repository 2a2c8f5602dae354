#pragma once
// Reading JSON from outside (data files, script lines) within fixed bounds.
//
// Printing, copying and our own checks of a value walk it recursively: a
// file of 70,000 nested lists would exhaust the stack. The reader
// (bounded_json_reader.h, RapidJSON's, which reads several times faster than
// nlohmann_json's own) stops at kMaxJsonDepth instead. Error messages quote a
// value or a parser message only up to kMaxQuoteBytes, so a bad 100 KB value
// gives a line of a few hundred bytes.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvalin {

inline constexpr int kMaxJsonDepth = 256;
inline constexpr std::size_t kMaxQuoteBytes = 120;

// Thrown for text that is not JSON or nests deeper than kMaxJsonDepth; the
// message is bounded and printable.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

nlohmann::json parse_json_bounded(std::istream& in);
nlohmann::json parse_json_bounded(std::string_view text);

// At most `max_bytes` of `text`, control characters and bytes that are not
// UTF-8 shown as "\xNN", with "… (N bytes)" when it was cut.
std::string quote_excerpt(std::string_view text, std::size_t max_bytes = kMaxQuoteBytes);

// A value as JSON for a message: its compact text, cut like quote_excerpt.
std::string json_excerpt(const nlohmann::json& value);

}  // namespace korvalin
